// libFuzzer target: any bytes from mpv's socket, cut into lines as the follower cuts them, are
// read by the tool's JSON reader without a crash, a hang or a leak; what it accepts writes back
// (with the tool's JSON writer) as text it reads again, and again to the same text; and every
// string in it, echoed to a terminal, holds no control byte.
#include "JsonReader.h"
#include "JsonText.h"
#include "TerminalText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using immersa::tool::JsonValue;

std::string written(const JsonValue& value) {
    switch (value.type) {
        case JsonValue::Type::Null:
            return "null";
        case JsonValue::Type::Boolean:
            return value.boolean ? "true" : "false";
        case JsonValue::Type::Number:
            return immersa::tool::jsonNumber(value.number);
        case JsonValue::Type::String:
            return immersa::tool::jsonString(value.text);
        case JsonValue::Type::Array: {
            std::string text = "[";
            for (const JsonValue& item : value.items) {
                text += (text.size() > 1 ? "," : "") + written(item);
            }
            return text + "]";
        }
        case JsonValue::Type::Object: {
            std::string text = "{";
            for (const auto& [name, member] : value.members) {
                text += (text.size() > 1 ? "," : "") + immersa::tool::jsonString(name) + ":" +
                        written(member);
            }
            return text + "}";
        }
    }
    return "";
}

void checkEchoedStrings(const JsonValue& value) {
    if (value.isString()) {
        for (const char c : immersa::tool::terminalText(value.text)) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                __builtin_trap();
            }
        }
    }
    for (const JsonValue& item : value.items) {
        checkEchoedStrings(item);
    }
    for (const auto& member : value.members) {
        checkEchoedStrings(member.second);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        JsonValue value;
        if (immersa::tool::readJson(bytes.substr(start, end - start), value).empty()) {
            // The first writing replaces invalid UTF-8 by escaped U+FFFD, which reads back as the
            // character itself; from the second writing on the text holds still.
            JsonValue again;
            JsonValue third;
            if (!immersa::tool::readJson(written(value), again).empty()) {
                __builtin_trap();
            }
            const std::string twice = written(again);
            if (!immersa::tool::readJson(twice, third).empty() || written(third) != twice) {
                __builtin_trap();
            }
            checkEchoedStrings(value);
        }
        start = end + 1;
    }
    return 0;
}
