// JSON output of a description's effects.
#include "summary/EffectJson.h"

#include "text/JsonText.h"

namespace immersa::tool {

void printEffectJson(const DescriptionSummary& summary, std::ostream& out) {
    out << "{\n";
    out << "  \"source\": " << jsonString(summary.source) << ",\n";
    out << "  \"format\": " << jsonString(summary.format) << ",\n";
    out << "  \"timeScale\": " << summary.timeScale << ",\n";
    out << "  \"autoColor\": " << (summary.autoColor ? "true" : "false") << ",\n";
    out << "  \"effects\": [";
    const char* separator = "\n";
    for (const auto& effect : summary.effects) {
        out << separator << "    {\"time\": "
            << (effect.time == -1.0 ? std::string("null") : jsonNumber(effect.time))
            << ", \"kind\": " << effect.kind << ", \"kindName\": " << jsonString(effect.kindName)
            << ", \"attributes\": {";
        const char* attributeSeparator = "";
        for (const auto& [name, value] : effect.attributes) {
            out << attributeSeparator << jsonString(name) << ": " << jsonString(value);
            attributeSeparator = ", ";
        }
        out << "}}";
        separator = ",\n";
    }
    out << (summary.effects.empty() ? "]\n" : "\n  ]\n");
    out << "}\n";
}

}  // namespace immersa::tool
