// libFuzzer target: any bytes from mpv's socket, cut into lines as the follower cuts them, are read
// by the tool's reading of mpv's lines without a crash, a hang or a leak; what it accepts nests no
// deeper than its bound, writes back as text it reads to the same value, and holds strings that
// nlohmann-json writes back as valid JSON and that echo to a terminal without a control
// byte. The same bytes written into a string as mpv writes a file name come back exactly.
#include "players/PlayerJson.h"
#include "text/TerminalText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using immersa::tool::Json;

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

std::string written(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Dropping the bytes that are not UTF-8 and replacing them give the same text only when there are
// none.
bool isUtf8(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::ignore) == written(Json(text));
}

// Checks every value in value, which lies at depth (containers around it).
void checkValues(const Json& value, int depth) {
    if (value.is_structured()) {
        check(depth < immersa::tool::kMaxPlayerJsonDepth);
        for (const auto& item : value.items()) {
            checkValues(item.value(), depth + 1);
        }
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        for (const char c : immersa::tool::terminalText(text)) {
            const auto byte = static_cast<unsigned char>(c);
            check(byte >= 0x20 && byte != 0x7F);
        }
        const Json again = Json::parse(
            Json(text).dump(-1, ' ', true, Json::error_handler_t::replace), nullptr, false);
        check(again.is_string());
        check(!isUtf8(text) || again == text);
    } else if (value.is_number_float()) {
        const double number = value.get<double>();
        check(Json::parse(Json(number).dump(), nullptr, false) == number);
    }
}

// The string as mpv's JSON writer puts it: quotes, backslashes and control bytes escaped, every
// other byte as it is, UTF-8 or not.
std::string writtenAsMpvDoes(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        const Json value = immersa::tool::readPlayerJson(bytes.substr(start, end - start));
        if (!value.is_discarded()) {
            checkValues(value, 0);
            // The first writing replaces bytes that are not UTF-8 by U+FFFD (which can put member
            // names in another order); from the second writing on the text holds still.
            const Json again = immersa::tool::readPlayerJson(written(value));
            check(!again.is_discarded());
            const std::string twice = written(again);
            check(written(immersa::tool::readPlayerJson(twice)) == twice);
        }
        start = end + 1;
    }
    const Json path = immersa::tool::readPlayerJson(R"({"event":"property-change","data":)" +
                                                    writtenAsMpvDoes(bytes) + "}");
    check(immersa::tool::textOf(immersa::tool::member(path, "data")) == bytes);
    return 0;
}
