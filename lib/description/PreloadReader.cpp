// Pre-loader reader. A line is split at its first "="; nothing is trimmed. Lines without "=" are
// ignored, so comments need no syntax of their own.
#include "PreloadReader.h"

#include "TickTime.h"

#include <immersa/ClassificationSchemes.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace immersa {

namespace {

constexpr std::size_t kMaxLineLength = kPreloadMaxLineLength;
// The bounds of one file. Each effect costs about 460 bytes, so a file of short lines would take
// gigabytes well before it took much disk: a million effects (a colour for every tenth of a second
// of a 27-hour video, finer than playback tells apart) take about 460 MB, and 64 MiB of input,
// the bound of a download, keeps a device that never ends (a pipe, /dev/urandom) from holding
// the load for ever.
constexpr std::uintmax_t kMaxInputBytes = 64u * 1024 * 1024;
constexpr std::size_t kMaxEffects = 1000000;

enum class LineRead { Line, TooLong, EndOfFile, TooLarge, ReadError };

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads one line without its LF or CR LF ending. A last line without an ending still counts.
// Stops taking characters once the line is too long, so no line is ever held in full.
class LineSource {
  public:
    explicit LineSource(std::FILE* file) : file(file) {}

    LineRead next(std::string& line) {
        line.clear();
        int c = EOF;
        while ((c = std::getc(file)) != EOF) {
            if (++bytesRead > kMaxInputBytes) {
                return LineRead::TooLarge;
            }
            if (c == '\n') {
                break;
            }
            // One more than the limit, so that a CR before the LF still fits.
            if (line.size() > kMaxLineLength) {
                return LineRead::TooLong;
            }
            line.push_back(static_cast<char>(c));
        }
        if (c == EOF && std::ferror(file)) {
            return LineRead::ReadError;
        }
        if (c == EOF && line.empty()) {
            return LineRead::EndOfFile;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return line.size() > kMaxLineLength ? LineRead::TooLong : LineRead::Line;
    }

  private:
    std::FILE* file;
    std::uintmax_t bytesRead = 0;
};

// A folder opens as a stream too, and fails only when read.
std::FILE* openFile(const char* path) {
    std::error_code error;
    if (path == nullptr || std::filesystem::is_directory(path, error)) {
        return nullptr;
    }
    return std::fopen(path, "rb");
}

void reportUnableToOpen(const char* path) {
    std::fprintf(stderr, "Unable to open %s\n", path == nullptr ? "(no path)" : path);
}

void reportTooLarge(const char* path) {
    std::fprintf(stderr,
                 "%s : larger than a pre-loader file may be (64 MiB, 1000000 effects); nothing "
                 "read\n",
                 path);
}

// The lines of an open file into doc.effects. False, with the message written, when the file
// must give no effects at all.
bool readLines(PreloadDocument& doc, std::FILE* file, const char* path) {
    const std::string everyLocation = ClassificationSchemes::everyLocation();
    LineSource lines(file);
    std::string line;
    int lineNumber = 0;
    for (;;) {
        switch (lines.next(line)) {
            case LineRead::Line:
                break;
            case LineRead::TooLong:
            case LineRead::EndOfFile:
                return true;
            case LineRead::TooLarge:
                reportTooLarge(path);
                return false;
            case LineRead::ReadError:
                reportUnableToOpen(path);
                return false;
        }
        ++lineNumber;
        std::string_view key;
        std::string_view value;
        if (!splitPreloadLine(line, key, value)) {
            continue;
        }
        if (key == "PTS") {
            const std::int32_t timeScale = parseTimeScale(value);
            if (timeScale <= 0) {
                // No time could be placed with it; the lines after it keep the last scale.
                std::fprintf(stderr,
                             "%s:%d: ignoring \"PTS=%s\": the time scale must be a non-zero "
                             "whole number\n",
                             path, lineNumber, std::string(value).c_str());
            } else {
                doc.timeScale = timeScale;
            }
            continue;
        }
        if (doc.effects.size() == kMaxEffects) {
            reportTooLarge(path);
            return false;
        }
        if (!doc.current) {
            doc.current = std::make_unique<EffectEntry>();
        }
        EffectEntry& effect = *doc.current;
        effect.time = ticksToSeconds(parseLeadingInteger(key), doc.timeScale);
        effect.kind = EffectKind::Light;
        // In name order, each pair goes in at the end of the map.
        effect.attributes.emplace_hint(effect.attributes.end(), "activate", "true");
        effect.attributes.emplace_hint(effect.attributes.end(), "color", value);
        effect.attributes.emplace_hint(effect.attributes.end(), "location", everyLocation);
        doc.effects.push_back(std::move(doc.current));
    }
}

}  // namespace

bool splitPreloadLine(std::string_view line, std::string_view& key, std::string_view& value) {
    const std::size_t equalsSign = line.find('=');
    if (equalsSign == std::string_view::npos) {
        return false;
    }
    key = line.substr(0, equalsSign);
    value = line.substr(equalsSign + 1);
    return true;
}

EffectList readPreloadFile(PreloadDocument& doc, const char* path) {
    try {
        std::unique_ptr<std::FILE, FileCloser> file(openFile(path));
        if (!file) {
            reportUnableToOpen(path);
            return {};
        }
        if (!readLines(doc, file.get(), path)) {
            doc.current.reset();
            doc.effects.clear();
            return {};
        }
    } catch (const std::exception&) {
        doc.current.reset();
        doc.effects.clear();
        std::fprintf(stderr, "%s : out of memory\n", path == nullptr ? "(no path)" : path);
        return {};
    }
    EffectList result = std::move(doc.effects);
    doc.effects.clear();
    return result;
}

}  // namespace immersa
