// Pre-loader reader. A line is split at its first "="; nothing is trimmed. Lines without "=" are
// ignored, so comments need no syntax of their own.
#include "PreloadReader.h"

#include "TickTime.h"

#include <immersa/ClassificationSchemes.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace immersa {

namespace {

// The longest line the format allows; a longer one ends the reading.
constexpr std::size_t kMaxLineLength = 1023;

enum class LineRead { Line, TooLong, EndOfFile };

// Reads one line without its LF or CR LF ending. A last line without an ending still counts.
// Stops taking characters once the line is too long, so no line is ever held in full.
LineRead readLine(std::streambuf& input, std::string& line) {
    line.clear();
    int c;
    while ((c = input.sbumpc()) != std::char_traits<char>::eof()) {
        if (c == '\n') {
            break;
        }
        // One more than the limit, so that a CR before the LF still fits.
        if (line.size() > kMaxLineLength) {
            return LineRead::TooLong;
        }
        line.push_back(static_cast<char>(c));
    }
    if (c == std::char_traits<char>::eof() && line.empty()) {
        return LineRead::EndOfFile;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line.size() > kMaxLineLength ? LineRead::TooLong : LineRead::Line;
}

}  // namespace

EffectList readPreloadFile(PreloadDocument& doc, const char* path) {
    std::ifstream file;
    if (path != nullptr) {
        file.open(path, std::ios::in | std::ios::binary);
    }
    if (!file.is_open()) {
        std::fprintf(stderr, "Unable to open %s\n", path == nullptr ? "(no path)" : path);
        return {};
    }
    const std::string everyLocation = ClassificationSchemes::everyLocation();
    std::streambuf& input = *file.rdbuf();
    std::string line;
    int lineNumber = 0;
    while (readLine(input, line) == LineRead::Line) {
        ++lineNumber;
        const std::size_t equalsSign = line.find('=');
        if (equalsSign == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equalsSign);
        const std::string value = line.substr(equalsSign + 1);
        if (key == "PTS") {
            const std::int32_t timeScale = parseTimeScale(value.c_str());
            if (timeScale == 0) {
                // No time could be converted with it; the lines after it keep the last scale.
                std::fprintf(stderr,
                             "%s:%d: ignoring \"PTS=%s\": the time scale must be a non-zero "
                             "whole number\n",
                             path, lineNumber, value.c_str());
            } else {
                doc.timeScale = timeScale;
            }
            continue;
        }
        if (!doc.current) {
            doc.current = std::make_unique<EffectEntry>();
        }
        EffectEntry& effect = *doc.current;
        effect.time = ticksToTenths(parseLeadingInteger(key.c_str()), doc.timeScale).seconds;
        effect.kind = EffectKind::Light;
        effect.setAttribute("activate", "true");
        effect.setAttribute("location", everyLocation);
        effect.setAttribute("color", value);
        doc.effects.push_back(std::move(doc.current));
    }
    EffectList result = std::move(doc.effects);
    doc.effects.clear();
    return result;
}

}  // namespace immersa
