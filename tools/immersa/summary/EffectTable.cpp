// Aligned text table of a description's effects.
#include "summary/EffectTable.h"

#include "text/NumberText.h"
#include "text/TerminalText.h"

#include <algorithm>
#include <vector>

namespace immersa::tool {

namespace {

bool needsQuotes(const std::string& value) {
    return value.empty() || terminalText(value, " \"\\") != value;
}

std::string quoted(const std::string& value) {
    return "\"" + terminalText(value, "\"\\") + "\"";
}

std::string padRight(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string padLeft(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

}  // namespace

std::string formatEffectTime(double seconds) {
    if (seconds == -1.0) {
        return "none";
    }
    return fixedDecimal(seconds, 1);
}

std::string formatAttribute(const std::string& name, const std::string& value) {
    return name + "=" + (needsQuotes(value) ? quoted(value) : value);
}

void printEffectTable(const DescriptionSummary& summary, std::ostream& out) {
    out << "Description:  " << summary.source << " ("
        << (summary.format == "sem" ? "SEM document" : "pre-loader file") << ")\n";
    out << "Time scale:   " << summary.timeScale << " ticks per second\n";
    out << "Auto colour:  " << (summary.autoColor ? "requested" : "not requested") << "\n";
    out << "Effects:      " << summary.effects.size() << "\n";
    if (summary.effects.empty()) {
        return;
    }

    struct Row {
        std::string time, kind, attributes;
    };
    std::vector<Row> rows;
    Row heading{"TIME", "KIND", "ATTRIBUTES"};
    std::size_t timeWidth = heading.time.size();
    std::size_t kindWidth = heading.kind.size();
    for (const auto& effect : summary.effects) {
        Row row{formatEffectTime(effect.time), effect.kindName, ""};
        for (const auto& [name, value] : effect.attributes) {
            row.attributes += (row.attributes.empty() ? "" : " ") + formatAttribute(name, value);
        }
        timeWidth = std::max(timeWidth, row.time.size());
        kindWidth = std::max(kindWidth, row.kind.size());
        rows.push_back(std::move(row));
    }
    out << "\n";
    const auto printRow = [&](const Row& row) {
        std::string line = padLeft(row.time, timeWidth) + "  " + padRight(row.kind, kindWidth) +
                           "  " + row.attributes;
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << "\n";
    };
    printRow(heading);
    for (const Row& row : rows) {
        printRow(row);
    }
}

}  // namespace immersa::tool
