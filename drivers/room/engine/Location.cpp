// Location terms: the namespace is dropped, the three parts are compared one by one.
#include "Location.h"

#include <immersa/ClassificationSchemes.h>

namespace room {

bool parseLocation(const std::string& text, Location& location) {
    std::string rest = text;
    const std::string& ns = ClassificationSchemes::locationNamespace;
    if (rest.compare(0, ns.size(), ns) == 0) {
        rest.erase(0, ns.size());
        if (rest.empty() || rest[0] != ':') {
            return false;
        }
        rest.erase(0, 1);
    }
    if (rest.empty() || rest == "*") {
        location = Location{};
        return true;
    }
    Location parsed;
    std::size_t start = 0;
    for (std::size_t part = 0; part < parsed.parts.size(); ++part) {
        const std::size_t colon = rest.find(':', start);
        const bool last = part + 1 == parsed.parts.size();
        if ((colon == std::string::npos) != last) {
            return false;  // too few or too many parts
        }
        parsed.parts[part] = rest.substr(start, last ? std::string::npos : colon - start);
        if (parsed.parts[part].empty()) {
            return false;
        }
        start = colon + 1;
    }
    location = parsed;
    return true;
}

bool locationsMatch(const Location& a, const Location& b) {
    for (std::size_t part = 0; part < a.parts.size(); ++part) {
        if (a.parts[part] != b.parts[part] && a.parts[part] != "*" && b.parts[part] != "*") {
            return false;
        }
    }
    return true;
}

}  // namespace room
