// The messages as small JSON objects; anything else in a payload is refused, never guessed at.
#include "show/ShowMessages.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>

namespace immersa::tool {

namespace {

using nlohmann::json;

bool finiteNumber(const json& object, const char* field, double& out) {
    if (!object.contains(field) || !object.at(field).is_number()) {
        return false;
    }
    out = object.at(field).get<double>();
    return std::isfinite(out);
}

bool boolean(const json& object, const char* field, bool& out) {
    if (!object.contains(field) || !object.at(field).is_boolean()) {
        return false;
    }
    out = object.at(field).get<bool>();
    return true;
}

}  // namespace

std::string clockTopic(const std::string& base) {
    return base + "/clock";
}

std::string descriptionTopic(const std::string& base) {
    return base + "/description";
}

std::string clockPayload(const ShowClockMessage& message) {
    nlohmann::ordered_json out;
    out["sent"] = message.sent;
    out["time"] = message.time;
    out["playing"] = message.playing;
    out["speed"] = message.speed;
    out["jump"] = message.jump;
    out["on"] = message.on;
    return out.dump();
}

bool readClockPayload(const std::string& text, ShowClockMessage& message, std::string& problem) {
    const json object = json::parse(text, nullptr, false);
    ShowClockMessage read;
    if (!object.is_object() || !finiteNumber(object, "sent", read.sent) ||
        !finiteNumber(object, "time", read.time) || !boolean(object, "playing", read.playing) ||
        !finiteNumber(object, "speed", read.speed) || !boolean(object, "jump", read.jump) ||
        !boolean(object, "on", read.on) || !(read.speed > 0.0)) {
        problem =
            "a clock message needs sent, time, speed (numbers, speed above 0), playing, "
            "jump and on (true or false)";
        return false;
    }
    message = read;
    return true;
}

std::string descriptionPayload(const ShowDescription& description) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (!description.content.empty()) {
        out["content"] = description.content;
    }
    if (!description.url.empty()) {
        out["url"] = description.url;
        out["name"] = description.name;
        out["list"] = description.listMode;
    }
    if (!description.path.empty()) {
        out["path"] = description.path;
    }
    // Descriptions are UTF-8, but a file may hold other bytes: replaced rather than refused.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool readDescriptionPayload(const std::string& text, ShowDescription& description,
                            std::string& problem) {
    const json object = json::parse(text, nullptr, false);
    ShowDescription read;
    const auto textField = [&object](const char* field, std::string& out) {
        if (!object.contains(field)) {
            return true;
        }
        if (!object.at(field).is_string()) {
            return false;
        }
        out = object.at(field).get<std::string>();
        return true;
    };
    const bool fields = object.is_object() && textField("content", read.content) &&
                        textField("url", read.url) && textField("name", read.name) &&
                        textField("path", read.path) &&
                        (!object.contains("list") || boolean(object, "list", read.listMode));
    if (!fields || (read.content.empty() && read.url.empty() && read.path.empty())) {
        problem = "a description message needs its content, a url and name, or a path";
        return false;
    }
    description = read;
    return true;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace immersa::tool
