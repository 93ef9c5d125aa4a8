// JSON output of a description's effects.
#include "summary/EffectJson.h"

#include "players/PlayerJson.h"

namespace immersa::tool {

namespace {

// One JSON literal, written by nlohmann-json. Descriptions are UTF-8 but not checked: a byte that
// is not part of it becomes \ufffd, and every character beyond ASCII an escape, so the output is
// valid JSON in any encoding. A number is the shortest text that reads back as the same double,
// with a point (5.0): times stay recognisable as seconds; null for infinities and NaN.
std::string literal(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

void printEffectJson(const DescriptionSummary& summary, std::ostream& out) {
    out << "{\n";
    out << "  \"source\": " << literal(summary.source) << ",\n";
    out << "  \"format\": " << literal(summary.format) << ",\n";
    out << "  \"timeScale\": " << summary.timeScale << ",\n";
    out << "  \"autoColor\": " << (summary.autoColor ? "true" : "false") << ",\n";
    out << "  \"effects\": [";
    const char* separator = "\n";
    for (const auto& effect : summary.effects) {
        out << separator << "    {\"time\": "
            << (effect.time == -1.0 ? std::string("null") : literal(effect.time))
            << ", \"kind\": " << effect.kind << ", \"kindName\": " << literal(effect.kindName)
            << ", \"attributes\": {";
        const char* attributeSeparator = "";
        for (const auto& [name, value] : effect.attributes) {
            out << attributeSeparator << literal(name) << ": " << literal(value);
            attributeSeparator = ", ";
        }
        out << "}}";
        separator = ",\n";
    }
    out << (summary.effects.empty() ? "]\n" : "\n  ]\n");
    out << "}\n";
}

}  // namespace immersa::tool
