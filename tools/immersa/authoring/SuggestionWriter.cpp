// The description `immersa author` writes: milliseconds as ticks, light and flash effects as
// LightType, wind and vibration with their intensity in percent.
#include "SuggestionWriter.h"

#include "text/NumberText.h"

#include <algorithm>
#include <cmath>

namespace immersa::tool {

namespace {

// A comment may not hold "--": a film's name could.
std::string commentText(std::string text) {
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        text.replace(at, 2, "- -");
    }
    return text;
}

// Seconds as whole milliseconds, the description's ticks.
long ticks(double seconds) {
    return std::lround(seconds * 1000.0);
}

const char* typeOf(SuggestionKind kind) {
    switch (kind) {
        case SuggestionKind::Light:
        case SuggestionKind::Flash:
            return "sev:LightType";
        case SuggestionKind::Wind:
            return "sev:WindType";
        case SuggestionKind::Vibration:
            return "sev:VibrationType";
    }
    return "";
}

const char* idPrefixOf(SuggestionKind kind) {
    switch (kind) {
        case SuggestionKind::Light:
            return "auto-light-";
        case SuggestionKind::Flash:
            return "auto-flash-";
        case SuggestionKind::Wind:
            return "auto-wind-";
        case SuggestionKind::Vibration:
            return "auto-vibration-";
    }
    return "auto-";
}

}  // namespace

void writeSuggestions(const std::string& film, double seconds, std::vector<Suggestion> suggestions,
                      std::ostream& out) {
    std::stable_sort(suggestions.begin(), suggestions.end(),
                     [](const Suggestion& a, const Suggestion& b) { return a.time < b.time; });
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- Suggestions made by immersa author from " << commentText(film) << " ("
        << fixedDecimal(seconds, 1)
        << " s): edit, keep or delete them. Times are in milliseconds. -->\n"
        << "<sedl:SEM xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        << "          xmlns:sedl=\"urn:mpeg:mpeg-v:2010:01-SEDL-NS\"\n"
        << "          xmlns:sev=\"urn:mpeg:mpeg-v:2010:01-SEV-NS\"\n"
        << "          xmlns:si=\"urn:mpeg:mpeg21:2003:01-DIA-XSI-NS\"\n"
        << "          si:timeScale=\"1000\">\n";
    int numbers[4] = {0, 0, 0, 0};
    for (const Suggestion& s : suggestions) {
        const int number = ++numbers[static_cast<int>(s.kind)];
        out << "  <!-- " << commentText(s.reason) << " -->\n"
            << "  <sedl:Effect xsi:type=\"" << typeOf(s.kind) << "\" id=\"" << idPrefixOf(s.kind)
            << number << "\" si:pts=\"" << ticks(s.time) << "\" activate=\"true\"";
        if (!s.colour.empty()) {
            out << " color=\"" << s.colour << "\"";
        }
        if (s.intensity > 0) {
            out << " intensity-value=\"" << s.intensity << "\" intensity-range=\"0 100\"";
        }
        if (s.fade > 0.0) {
            out << " fade=\"" << ticks(s.fade) << "\"";
        }
        if (s.duration > 0.0) {
            out << " duration=\"" << ticks(s.duration) << "\"";
        }
        out << "\n               location=\"" << s.location << "\"/>\n";
    }
    out << "</sedl:SEM>\n";
}

}  // namespace immersa::tool
