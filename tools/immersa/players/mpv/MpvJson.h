// The JSON values of mpv's IPC lines, read with nlohmann-json: one value per line, bounded in
// depth, with the bytes of a name that is not UTF-8 kept as mpv sent them. MpvClient reads every
// line through here; the follower takes members out with member() and textOf().
#ifndef IMMERSA_TOOLS_MPVJSON_H
#define IMMERSA_TOOLS_MPVJSON_H

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace immersa::tool {

using Json = nlohmann::json;

// Arrays and objects nested deeper than this are refused: mpv's messages nest a few levels, and
// whatever the tool does with a value (copy, compare, write) recurses once per level.
constexpr int kMaxMpvJsonDepth = 64;

// Reads exactly one JSON value from line (white space around it allowed; numbers with a point in
// any locale). A discarded value (is_discarded()) when line is no JSON text or nests deeper than
// kMaxMpvJsonDepth; never throws for what line holds. mpv writes a file name that is not UTF-8 with
// its bytes as they are, which JSON does not allow: such bytes are accepted in strings and come
// back as they were (in member names too), so the path names the file.
Json readMpvLine(std::string_view line);

// The member name of value, or a null value when there is none or value is no object.
const Json& member(const Json& value, std::string_view name);
// The text of a string value; empty for any other value.
const std::string& textOf(const Json& value);

}  // namespace immersa::tool

#endif
