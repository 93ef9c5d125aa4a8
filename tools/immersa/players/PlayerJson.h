// The JSON values players send (mpv's IPC lines, VLC's status.json, Kodi's JSON-RPC objects), read
// with nlohmann-json: one value at a time, bounded in depth, with the bytes of a name that is not
// UTF-8 kept as the player sent them. Every player client reads through here.
#ifndef IMMERSA_TOOLS_PLAYERJSON_H
#define IMMERSA_TOOLS_PLAYERJSON_H

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace immersa::tool {

using Json = nlohmann::json;

// Arrays and objects nested deeper than this are refused: players' messages nest a few levels, and
// whatever the tool does with a value (copy, compare, write) recurses once per level.
constexpr int kMaxPlayerJsonDepth = 64;

// Reads exactly one JSON value from line (white space around it allowed; numbers with a point in
// any locale). A discarded value (is_discarded()) when line is no JSON text or nests deeper than
// kMaxPlayerJsonDepth; never throws for what line holds. mpv writes a file name that is not UTF-8
// with its bytes as they are, which JSON does not allow: such bytes are accepted in strings and
// come back as they were (in member names too), so the path names the file.
Json readPlayerJson(std::string_view line);

// The member name of value, or a null value when there is none or value is no object.
const Json& member(const Json& value, std::string_view name);
// The text of a string value; empty for any other value.
const std::string& textOf(const Json& value);
// The number of a number value; otherwise for any other value.
double numberOf(const Json& value, double otherwise);

}  // namespace immersa::tool

#endif
