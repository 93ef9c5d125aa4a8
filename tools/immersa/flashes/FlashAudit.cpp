// The flash audit of named lights, and its report (see FlashAudit.h).
#include "flashes/FlashAudit.h"

#include "text/NumberText.h"

#include <algorithm>

namespace immersa::tool {

const char* flashKindName(room::FlashKind kind) {
    switch (kind) {
        case room::FlashKind::General:
            return "general flash";
        case room::FlashKind::GeneralRun:
            return "general flash (run of small steps)";
        case room::FlashKind::Red:
            return "red flash";
    }
    return "flash";
}

FlashAudit::FlashAudit(std::vector<std::string> lightNames, bool judgeRoom, std::string roomName)
    : names_(std::move(lightNames)),
      roomName_(std::move(roomName)),
      auditor_(names_.size(), judgeRoom),
      limiter_(names_.size()),
      limitedAuditor_(names_.size(), judgeRoom),
      limited_(names_.size()),
      changedAt_(names_.size()) {}

void FlashAudit::add(double time, const room::Rgb8* colours) {
    auditor_.add(time, colours, names_.size());
    std::copy(colours, colours + names_.size(), limited_.begin());
    limiter_.apply(time, limited_.data(), limited_.size());
    bool anyChanged = false;
    for (std::size_t i = 0; i < limited_.size(); ++i) {
        if (limited_[i] != colours[i]) {
            changedAt_[i].push_back(time);
            anyChanged = true;
        }
    }
    if (anyChanged) {
        anyChangedAt_.push_back(time);
    }
    limitedAuditor_.add(time, limited_.data(), limited_.size());
}

std::string FlashAudit::nameOf(std::size_t light) const {
    return light == room::HazardWindow::kRoom ? roomName_ : names_[light];
}

void FlashAudit::print(std::ostream& out) const {
    if (!auditor_.hazardous()) {
        out << "  no hazardous flashing\n";
        return;
    }
    for (const room::HazardWindow& window : auditor_.windows()) {
        // Frames changed in the window: the light's own, or for the room those of any light.
        const std::vector<double>& times =
            window.light == room::HazardWindow::kRoom ? anyChangedAt_ : changedAt_[window.light];
        const auto changedInWindow = std::upper_bound(times.begin(), times.end(), window.end) -
                                     std::lower_bound(times.begin(), times.end(), window.start);
        out << "  hazardous: " << flashKindName(window.kind) << " from "
            << fixedDecimal(window.start, 3) << " s to " << fixedDecimal(window.end, 3) << " s, "
            << nameOf(window.light) << "; the limiter changes " << changedInWindow
            << (changedInWindow == 1 ? " frame" : " frames") << " of it\n";
    }
    out << (limitedAuditor_.hazardous() ? "  after the limiter: still hazardous\n"
                                        : "  after the limiter: no hazardous window\n");
}

}  // namespace immersa::tool
