// One flash audit for `immersa analyze --flashes`: named lights (a description's locations, a
// film's regions) fed frame by frame through the flash auditor and, beside it, through the
// limiter stage, so that the report tells both what flashes and how the room would change it.
#ifndef IMMERSA_TOOLS_FLASHES_FLASHAUDIT_H
#define IMMERSA_TOOLS_FLASHES_FLASHAUDIT_H

#include "Colour.h"
#include "FlashAuditor.h"
#include "PhotosensitiveLimiter.h"

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

class FlashAudit {
  public:
    // `judgeRoom`: the mean of the lights is judged too, named `roomName`.
    FlashAudit(std::vector<std::string> lightNames, bool judgeRoom, std::string roomName);

    // One frame: colours[0..lightCount()) at `time` seconds.
    void add(double time, const room::Rgb8* colours);
    std::size_t lightCount() const { return names_.size(); }

    bool hazardous() const { return auditor_.hazardous(); }
    // One line per hazardous window: its times, its kind, its light and the frames the limiter
    // changes in it; then whether what the limiter lets through is hazardous. One line saying so
    // when nothing is.
    void print(std::ostream& out) const;

  private:
    std::string nameOf(std::size_t light) const;

    std::vector<std::string> names_;
    std::string roomName_;
    room::FlashAuditor auditor_;
    room::PhotosensitiveLimiter limiter_;
    room::FlashAuditor limitedAuditor_;
    std::vector<room::Rgb8> limited_;
    // When the limiter changed each light, and when it changed any, in order of time.
    std::vector<std::vector<double>> changedAt_;
    std::vector<double> anyChangedAt_;
};

// "general flash", "general flash (run of small steps)", "red flash".
const char* flashKindName(room::FlashKind kind);

}  // namespace immersa::tool

#endif
