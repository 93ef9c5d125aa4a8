// Reading the JSON lines mpv sends over its IPC socket: one value per line (objects of events and
// replies, with numbers, strings, booleans, null and arrays inside).
#ifndef IMMERSA_TOOLS_JSONREADER_H
#define IMMERSA_TOOLS_JSONREADER_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace immersa::tool {

struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object };

    Type type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;  // a string, as UTF-8
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    bool isNull() const { return type == Type::Null; }
    bool isNumber() const { return type == Type::Number; }
    bool isString() const { return type == Type::String; }
    bool isBoolean() const { return type == Type::Boolean; }
    bool isObject() const { return type == Type::Object; }
    // The member name of an object, or a null value when there is none (or this is no object).
    const JsonValue& operator[](const std::string& name) const;
};

// Reads exactly one JSON value from text (white space around it allowed). Returns an empty text and
// fills value on success, otherwise what is wrong ("unexpected 'x' at byte 12"), value untouched.
// Nesting deeper than 64 levels is refused rather than followed.
std::string readJson(std::string_view text, JsonValue& value);

}  // namespace immersa::tool

#endif
