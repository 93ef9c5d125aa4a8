// Plain JSON written with nlohmann-json; numbers rounded to what a page shows, so that a frame
// of a few dozen devices stays a few kilobytes.
#include "ViewJson.h"

#include "Room.h"

#include <immersa/EffectEntry.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>

namespace room {

namespace {

using nlohmann::json;

double rounded(double value, double step) {
    return std::round(value / step) * step;
}

std::string hexColour(const Rgb& colour) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (std::uint8_t byte : {colour.red, colour.green, colour.blue}) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string lowerKindName(std::int32_t kind) {
    std::string name = effectKindName(kind);
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

bool isRelay(const Profile& profile) {
    for (const Channel& channel : profile.channels) {
        if (channel.role == ChannelRole::Switch) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string roomJson(const Patch& patch) {
    json devices = json::array();
    for (const Fixture& fixture : patch.fixtures) {
        const Profile& profile = patch.profiles[fixture.profile];
        devices.push_back({{"name", fixture.name},
                           {"kind", lowerKindName(fixture.kind)},
                           {"location", fixture.location.parts},
                           {"lead", fixture.leadSeconds},
                           {"relay", isRelay(profile)},
                           {"profile", profile.name}});
    }
    return json{{"devices", devices}, {"coming", kComingSeconds}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

std::string frameJson(const Patch& patch, const Frame& frame) {
    const RoomTimelines* timelines = frame.timelines.get();
    json devices = json::array();
    for (std::size_t i = 0; i < frame.devices.size() && i < patch.fixtures.size(); ++i) {
        const FixtureState& state = frame.devices[i];
        json device = {{"level", rounded(state.level, 0.001)},
                       {"colour", hexColour(state.colour)},
                       {"flashHz", rounded(state.flashHz, 0.01)}};
        if (timelines != nullptr && state.effect >= 0 &&
            static_cast<std::size_t>(state.effect) < timelines->effects.size()) {
            const EffectLabel& label = timelines->effects[static_cast<std::size_t>(state.effect)];
            device["effect"] = {{"id", label.id}, {"time", rounded(label.time, 0.001)}};
        } else {
            device["effect"] = nullptr;
        }
        json coming = json::array();
        if (timelines != nullptr && frame.started) {
            for (const LevelPiece& piece :
                 comingLevels(patch, *timelines, i, frame.mediaTime, kComingSeconds)) {
                coming.push_back({rounded(piece.start, 0.001), rounded(piece.end, 0.001),
                                  rounded(piece.fromLevel, 0.001), rounded(piece.toLevel, 0.001),
                                  hexColour(piece.colour), piece.flashHz > 0.0});
            }
        }
        device["coming"] = std::move(coming);
        devices.push_back(std::move(device));
    }
    const json message = {
        {"mediaTime", rounded(frame.mediaTime, 0.001)},
        {"started", frame.started},
        {"playing", frame.playing},
        {"description", timelines != nullptr ? timelines->description : std::string()},
        {"devices", std::move(devices)}};
    return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace room
