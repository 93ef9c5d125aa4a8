// The checks. Each sentence says what is wrong and, where it helps, what the drivers make of it;
// the names and forms come from the vocabulary table, the times from the reader's own conversion.
#include "DescriptionCheck.h"

#include "EffectVocabulary.h"
#include "LeadingInteger.h"
#include "PreloadReader.h"
#include "SemDocument.h"
#include "SemReader.h"
#include "TickTime.h"

#include <immersa/ClassificationSchemes.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace immersa {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The whole text (spaces around it aside) is one decimal number.
bool readWholeNumber(std::string_view text, double& value) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+') {
        return false;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           std::isfinite(value);
}

// The whole text is a whole number, optionally signed.
bool isWholeInteger(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isHexColour(std::string_view text) {
    return text.size() == 7 && text[0] == '#' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::vector<std::string_view> splitOn(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    for (std::string_view part : splitOn(trimmed(text), ' ')) {
        if (!part.empty()) {
            result.push_back(part);
        }
    }
    return result;
}

// Seconds as the tool prints them: "12.5 s".
std::string seconds(double value) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr) + " s";
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string didYouMean(std::string_view suggestion) {
    return suggestion.empty() ? std::string() : ": did you mean " + std::string(suggestion) + "?";
}

std::string typeNames() {
    std::string names;
    for (const EffectType& type : effectTypes()) {
        names += (names.empty() ? "" : ", ") + std::string(type.name);
    }
    return names;
}

// Why a location term is not one the drivers know; empty when it is one.
std::string locationProblem(std::string_view term) {
    const std::string& ns = ClassificationSchemes::locationNamespace;
    if (term == ClassificationSchemes::everyLocation()) {
        return "";
    }
    const std::vector<LocationAxis>& axes = locationAxes();
    const bool full =
        term.size() > ns.size() && term.substr(0, ns.size()) == ns && term[ns.size()] == ':';
    const std::vector<std::string_view> parts =
        splitOn(full ? term.substr(ns.size() + 1) : term, ':');
    const std::string form = "a location is " + ns + ":LEFTRIGHT:VERTICAL:FRONTBACK (for example " +
                             ns + ":left:*:front), or " + ns + ":* for everywhere";
    if (parts.size() == axes.size()) {
        std::string fixed = ns;
        std::string wrong;
        for (std::size_t i = 0; i < axes.size(); ++i) {
            const auto& positions = axes[i].positions;
            if (std::find(positions.begin(), positions.end(), parts[i]) != positions.end()) {
                fixed += ":" + std::string(parts[i]);
                continue;
            }
            const std::string_view near = nearestName(parts[i], positions);
            fixed += ":" + std::string(near.empty() ? "*" : near);
            if (wrong.empty()) {
                wrong = "unknown " + std::string(axes[i].name) + " position " + quoted(parts[i]) +
                        " in the location " + quoted(term);
            }
        }
        if (wrong.empty() && full) {
            return "";
        }
        if (wrong.empty()) {
            // Right parts without the namespace: the room reads them, the simulator does not.
            return "the location " + quoted(term) + " lacks its namespace" + didYouMean(fixed);
        }
        return wrong + didYouMean(fixed);
    }
    if (parts.size() == 1) {
        for (std::size_t i = 0; i < axes.size(); ++i) {
            const std::string_view near = nearestName(parts[0], axes[i].positions);
            if (!near.empty() && near != "*") {
                std::string suggestion = ns;
                for (std::size_t j = 0; j < axes.size(); ++j) {
                    suggestion += ":" + std::string(j == i ? near : "*");
                }
                return "unknown location " + quoted(term) + didYouMean(suggestion);
            }
        }
    }
    return "unknown location " + quoted(term) + ": " + form;
}

// What the drivers make of an intensity-value outside its range.
const char* const kDropped = "; the simulator drops the effect";

}  // namespace

namespace {

// Where each attribute of a start tag begins, by its local name: outside quoted values, a name
// after white space up to its "=".
struct NameAt {
    std::string_view name;
    std::size_t offset;
};

std::vector<NameAt> attributeNamesOf(std::string_view tag) {
    std::vector<NameAt> names;
    char quote = 0;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        const char c = tag[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (isSpace(c) && i + 1 < tag.size() && !isSpace(tag[i + 1])) {
            std::size_t end = i + 1;
            while (end < tag.size() && tag[end] != '=' && !isSpace(tag[end])) {
                ++end;
            }
            std::string_view name = tag.substr(i + 1, end - i - 1);
            name = name.substr(name.find(':') == std::string_view::npos ? 0 : name.find(':') + 1);
            names.push_back({name, i + 1});
        }
    }
    return names;
}

}  // namespace

int DescriptionChecker::lineOf(std::size_t attribute) const {
    return attribute < attributeLines_.size() ? attributeLines_[attribute] : 0;
}

void DescriptionChecker::add(int line, std::string message) {
    result_.problems.push_back({line, std::move(message)});
}

void DescriptionChecker::problem(int line, std::string_view message) {
    parseProblem_ = true;
    // libxml2's messages belong to a line; the reader's own (a file that cannot be opened) do not.
    add(line,
        line > 0 ? "the document does not parse: " + std::string(message) : std::string(message));
}

void DescriptionChecker::finished(bool parsed) {
    result_.parsed = parsed;
    if (!parsed && !parseProblem_) {
        add(0, "the document does not parse to its end");
    }
}

CheckResult DescriptionChecker::take() {
    std::stable_sort(result_.problems.begin(), result_.problems.end(),
                     [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
    return std::move(result_);
}

void DescriptionChecker::startTag(int line, std::string_view tagText, std::string_view element,
                                  const SemAttribute* attributes, std::size_t declarations,
                                  std::size_t count, const EffectEntry* effect) {
    attributes += declarations;
    count -= declarations;
    // Attributes come in document order: each is the next name of its own in the tag's text.
    const std::vector<NameAt> names = attributeNamesOf(tagText);
    attributeLines_.assign(count, line);
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t k = next; k < names.size(); ++k) {
            if (names[k].name == attributes[i].name) {
                const std::string_view before = tagText.substr(0, names[k].offset);
                attributeLines_[i] =
                    line + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
                next = k + 1;
                break;
            }
        }
    }
    if (element == "SEM") {
        checkDocument(attributes, count);
    } else if (element == "GroupOfEffects") {
        checkGroup(attributes, count);
    } else if (element == "Effect") {
        if (effect == nullptr) {
            add(line, "an effect without attributes: it has no type and plays nothing");
            return;
        }
        ++result_.effects;
        checkEffect(line, attributes, count, *effect);
    }
}

void DescriptionChecker::checkDocument(const SemAttribute* attributes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (attributes[i].name != "timeScale") {
            continue;
        }
        const std::string_view value = attributes[i].value;
        if (!isWholeInteger(value) || parseTimeScale(value) <= 0) {
            parseProblem_ = true;  // the reader stops here: this is why
            add(lineOf(i), "timeScale " + quoted(value) +
                               " is not a positive whole number of ticks per second; the document "
                               "cannot be played");
        }
    }
}

void DescriptionChecker::checkGroup(const SemAttribute* attributes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = attributes[i].name;
        const std::string_view value = attributes[i].value;
        if (name == "pts") {
            if (!isWholeInteger(value)) {
                add(lineOf(i), "the group's pts " + quoted(value) +
                                   " is not a whole number of ticks; it is read as " +
                                   std::to_string(parseLeadingInteger(value)));
            } else if (parseLeadingInteger(value) < 0) {
                add(lineOf(i), "the group's pts " + std::string(trimmed(value)) +
                                   " is negative: a time before the film starts");
            }
        } else if (name == "anchorElement" && value != "true" && value != "false") {
            add(lineOf(i), "anchorElement " + quoted(value) +
                               " is neither true nor false; the group is not anchored");
        }
    }
}

void DescriptionChecker::checkEffect(int line, const SemAttribute* attributes, std::size_t count,
                                     const EffectEntry& effect) {
    // Without a known type, every attribute some type reads is taken as it is.
    static const EffectType kAnyType = [] {
        EffectType any{"", 0, {}};
        for (const AttributeTerm& term : typeAttributes()) {
            any.ownAttributes.push_back(term.name);
        }
        return any;
    }();
    const EffectType* type = &kAnyType;
    std::string typeLabel = "no effect type uses this attribute";
    bool hasPts = false;
    bool hasActivate = false;
    const SemAttribute* range = nullptr;
    const SemAttribute* intensity = nullptr;
    std::size_t intensityIndex = 0;
    std::size_t fadeIndex = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (attributes[i].name == "type") {
            std::string_view typeName = attributes[i].value;
            typeName = typeName.substr(typeName.find(':') + 1);
            const EffectType* known = findEffectType(typeName);
            // "Fog" for "FogType" is the commonest slip, too far for the edit distance.
            const EffectType* withType = findEffectType(std::string(typeName) + "Type");
            if (known == nullptr && withType != nullptr) {
                add(lineOf(i),
                    "unknown effect type " + quoted(typeName) + didYouMean(withType->name));
            } else if (known != nullptr) {
                type = known;
                typeLabel = "no " + std::string(known->name) + " effect uses this attribute";
            } else {
                std::vector<std::string_view> names;
                for (const EffectType& candidate : effectTypes()) {
                    names.push_back(candidate.name);
                }
                const std::string_view near = nearestName(typeName, names);
                add(lineOf(i),
                    "unknown effect type " + quoted(typeName) +
                        (near.empty() ? "; the known types are " + typeNames() : didYouMean(near)));
            }
        }
    }
    std::vector<std::string_view> knownNames;
    for (const AttributeTerm& term : commonEffectAttributes()) {
        knownNames.push_back(term.name);
    }
    knownNames.insert(knownNames.end(), type->ownAttributes.begin(), type->ownAttributes.end());
    if (std::none_of(attributes, attributes + count,
                     [](const SemAttribute& a) { return a.name == "type"; })) {
        add(line, "an effect without xsi:type: no driver knows what it is");
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = attributes[i].name;
        const std::string_view value = attributes[i].value;
        const AttributeTerm* term = findEffectAttribute(*type, name);
        if (term == nullptr) {
            const std::string_view near = nearestName(name, knownNames);
            add(lineOf(i),
                std::string(name) + (near.empty() ? ": " + typeLabel : didYouMean(near)));
            continue;
        }
        double number = 0.0;
        switch (term->form) {
            case ValueForm::Text:
                break;
            case ValueForm::Boolean:
                hasActivate = true;
                if (value != "true" && value != "false") {
                    add(lineOf(i), std::string(name) + " " + quoted(value) +
                                       " is neither true nor false; the drivers ignore the effect");
                }
                break;
            case ValueForm::Ticks:
                hasPts = hasPts || name == "pts";
                fadeIndex = name == "fade" ? i : fadeIndex;
                if (!isWholeInteger(value)) {
                    add(lineOf(i), std::string(name) + " " + quoted(value) +
                                       " is not a whole number of ticks; it is read as " +
                                       std::to_string(parseLeadingInteger(value)));
                } else if (parseLeadingInteger(value) < 0) {
                    add(lineOf(i), std::string(name) + " " + std::string(trimmed(value)) +
                                       " is negative" +
                                       (name == "pts" ? ": a time before the film starts" : ""));
                }
                break;
            case ValueForm::Number:
                if (!readWholeNumber(value, number)) {
                    add(lineOf(i), std::string(name) + " " + quoted(value) + " is not a number");
                } else if (number < term->minimum || number > term->maximum) {
                    add(lineOf(i), std::string(name) + " " + std::string(trimmed(value)) + " " +
                                       std::string(term->unit) + " is outside " +
                                       std::to_string(static_cast<int>(term->minimum)) + " to " +
                                       std::to_string(static_cast<int>(term->maximum)) + " " +
                                       std::string(term->unit) +
                                       (name == "frequency"
                                            ? ": more than three flashes a second is more than the "
                                              "photosensitive rule allows"
                                            : ""));
                } else if (name == "intensity-value") {
                    intensity = &attributes[i];
                    intensityIndex = i;
                }
                break;
            case ValueForm::Range: {
                const std::vector<std::string_view> ends = words(value);
                double low = 0.0;
                double high = 0.0;
                if (ends.size() != 2 || !readWholeNumber(ends[0], low) ||
                    !readWholeNumber(ends[1], high)) {
                    add(lineOf(i), std::string(name) + " " + quoted(value) +
                                       " is not two numbers \"MINIMUM MAXIMUM\"");
                } else if (high <= low || high == 0.0) {
                    add(lineOf(i), std::string(name) + " " + quoted(value) +
                                       ": its maximum must be above its minimum and not 0");
                } else {
                    range = &attributes[i];
                }
                break;
            }
            case ValueForm::Colour:
                if (!isHexColour(value)) {
                    add(lineOf(i), std::string(name) + " " + quoted(value) +
                                       " is not a colour #RRGGBB; the colour stays as it was");
                }
                break;
            case ValueForm::Location: {
                const std::string problem = locationProblem(value);
                if (!problem.empty()) {
                    add(lineOf(i), problem);
                }
                break;
            }
            case ValueForm::Extraction:
                if (value != "visual" && value != "audio" && value != "both") {
                    add(lineOf(i), std::string(name) + " " + quoted(value) +
                                       " is none of visual, audio and both");
                }
                break;
        }
    }
    if (!hasActivate) {
        add(line, "no activate=\"true\" or \"false\": the drivers ignore the effect");
    }
    if (intensity != nullptr) {
        double value = 0.0;
        readWholeNumber(intensity->value, value);
        double low = 0.0;
        double high = 100.0;
        if (range != nullptr) {
            const std::vector<std::string_view> ends = words(range->value);
            readWholeNumber(ends[0], low);
            readWholeNumber(ends[1], high);
        }
        if (value < low || value > high) {
            add(lineOf(intensityIndex),
                "intensity-value " + std::string(trimmed(intensity->value)) + " is outside " +
                    (range != nullptr ? "its intensity-range " + quoted(range->value)
                                      : std::string("0 to 100 (a percentage, as there is no "
                                                    "intensity-range)")) +
                    (range != nullptr ? kDropped : ""));
        }
    }
    // duration and fade as the reader stored them: seconds rounded to a tenth.
    double fade = 0.0;
    double duration = 0.0;
    readWholeNumber(effect.getAttribute("fade"), fade);
    readWholeNumber(effect.getAttribute("duration"), duration);
    if (fade > 0.0 && duration > 0.0 && duration < fade) {
        add(fadeIndex < count ? lineOf(fadeIndex) : line, "the fade (" + seconds(fade) +
                                                              ") is longer than the duration (" +
                                                              seconds(duration) + ")" + kDropped);
    }
    // The reader's mark of an effect without a time (a group's time is never exactly -1 s when
    // its pts is not negative, which is reported on the group).
    if (effect.time == -1.0 && !hasPts) {
        add(line,
            "the effect has no time: give it a pts, or put it in a GroupOfEffects with "
            "pts and anchorElement=\"true\"");
    }
    if (videoLength_ >= 0.0 && effect.time >= 0.0) {
        if (effect.time > videoLength_) {
            add(line, "the effect starts at " + seconds(effect.time) +
                          ", after the end of the video (" + seconds(videoLength_) + ")");
        } else if (effect.time + duration > videoLength_ + 0.05) {
            add(line, "the effect lasts until " + seconds(effect.time + duration) +
                          ", after the end of the video (" + seconds(videoLength_) + ")");
        }
    }
}

namespace {

template <typename Read>
CheckResult checkWith(double videoLength, Read read) {
    try {
        DescriptionChecker checker(videoLength);
        SemDocument doc;
        doc.observer = &checker;
        read(doc);
        CheckResult result = checker.take();
        if (result.parsed && result.effects == 0) {
            result.problems.push_back({0, "the description holds no effect"});
        }
        return result;
    } catch (const std::exception&) {
        CheckResult result;
        result.problems.push_back({0, "out of memory"});
        return result;
    }
}

}  // namespace

CheckResult checkSemFile(const char* path, double videoLength) {
    return checkWith(videoLength, [&](SemDocument& doc) { readSemFile(doc, path); });
}

CheckResult checkSemBuffer(std::string buffer, double videoLength) {
    return checkWith(videoLength, [&](SemDocument& doc) { readSemBuffer(doc, std::move(buffer)); });
}

CheckResult checkPreloadFile(const char* path, double videoLength) {
    CheckResult result;
    std::error_code error;
    std::ifstream file;
    if (!std::filesystem::is_directory(path, error)) {
        file.open(path, std::ios::binary);
    }
    if (!file) {
        result.problems.push_back({0, std::string("cannot open ") + path});
        return result;
    }
    std::int32_t timeScale = 1;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() > kPreloadMaxLineLength) {
            result.problems.push_back(
                {number, "the line is longer than 1023 characters: the reader stops here"});
            return result;
        }
        std::string_view key;
        std::string_view value;
        if (!splitPreloadLine(line, key, value)) {
            continue;
        }
        if (key == "PTS") {
            if (!isWholeInteger(value) || parseTimeScale(value) <= 0) {
                result.problems.push_back(
                    {number, "PTS " + quoted(value) +
                                 " is not a positive whole number of ticks per second; the lines "
                                 "after it keep the time scale before it"});
            } else {
                timeScale = parseTimeScale(value);
            }
            continue;
        }
        ++result.effects;
        if (!isWholeInteger(key)) {
            result.problems.push_back({number, quoted(key) +
                                                   " is not a whole number of ticks; it is "
                                                   "read as " +
                                                   std::to_string(parseLeadingInteger(key))});
        }
        const double time = ticksToSeconds(parseLeadingInteger(key), timeScale);
        if (time < 0.0) {
            result.problems.push_back({number, "the time is negative: before the film starts"});
        } else if (videoLength >= 0.0 && time > videoLength) {
            result.problems.push_back({number, "the colour comes at " + seconds(time) +
                                                   ", after the end of the video (" +
                                                   seconds(videoLength) + ")"});
        }
        if (!isHexColour(value)) {
            result.problems.push_back({number, "the colour " + quoted(value) + " is not #RRGGBB"});
        }
    }
    result.parsed = true;
    if (result.effects == 0) {
        result.problems.push_back({0, "the file holds no colour line (TICKS=#RRGGBB)"});
    }
    return result;
}

}  // namespace immersa
