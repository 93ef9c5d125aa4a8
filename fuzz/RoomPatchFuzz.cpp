// libFuzzer target: any bytes read as a room patch give either a room that keeps the model's
// rules (unique names, references in range, every fixture's channels inside its universe and
// nobody else's, at most 256 outputs, lead times and strobe ranges within their bounds, sync
// universes that an output sends) and renders frames of a few effects, a flash among them, or one
// message line that starts with the file's name and holds no control character; never a crash, a
// hang or a leak.
#include "PatchReader.h"
#include "Room.h"
#include "dmx/DmxUniverse.h"

#include <immersa/EffectEntry.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

template <typename Item>
void checkUniqueNames(const std::vector<Item>& items) {
    std::set<std::string> names;
    for (const Item& item : items) {
        check(!item.name.empty() && names.insert(item.name).second);
    }
}

bool leadInBounds(double lead) {
    return lead >= room::kMinLeadSeconds && lead <= room::kMaxLeadSeconds;
}

// A light with a colour, a flash of 10 Hz for two seconds, a wind fading in and a fog switched
// on and off: enough for every channel role, the strobe and the leads to be rendered.
struct Effects {
    std::vector<std::unique_ptr<EffectEntry>> owned;
    std::vector<EffectEntry*> list;
    Effects() {
        add(EffectKind::Light, 0.0, {{"activate", "true"}, {"color", "#FF8000"}});
        add(EffectKind::Unknown, 0.5,
            {{"activate", "true"},
             {kEffectTypeAttribute, room::kFlashTypeName},
             {"frequency", "10"},
             {"duration", "2"},
             {"intensity-value", "80"}});
        add(EffectKind::Wind, 1.0,
            {{"activate", "true"}, {"fade", "2"}, {"intensity-value", "60"}});
        add(EffectKind::Fog, 1.0, {{"activate", "true"}});
        add(EffectKind::Fog, 4.0, {{"activate", "false"}});
    }
    void add(std::int32_t kind, double time,
             const std::vector<std::pair<std::string, std::string>>& attributes) {
        auto effect = std::make_unique<EffectEntry>();
        effect->kind = kind;
        effect->time = time;
        for (const auto& [name, value] : attributes) {
            effect->setAttribute(name, value);
        }
        list.push_back(effect.get());
        owned.push_back(std::move(effect));
    }
};

void checkRoom(const room::Patch& patch) {
    check(patch.outputs.size() <= room::kMaxOutputs);
    checkUniqueNames(patch.outputs);
    checkUniqueNames(patch.profiles);
    checkUniqueNames(patch.fixtures);
    for (const room::Output& output : patch.outputs) {
        check(!output.synchronised ||
              std::any_of(patch.outputs.begin(), patch.outputs.end(), [&](const room::Output& o) {
                  return o.protocol == output.protocol && o.universe == output.syncUniverse;
              }));
    }
    std::set<std::pair<std::size_t, int>> taken;
    for (const room::Fixture& fixture : patch.fixtures) {
        check(fixture.output < patch.outputs.size() && fixture.profile < patch.profiles.size());
        check(leadInBounds(fixture.leadSeconds));
        const int count = static_cast<int>(patch.profiles[fixture.profile].channels.size());
        check(fixture.address >= 1 && fixture.address - 1 + count <= room::kMaxChannels);
        for (int channel = fixture.address; channel < fixture.address + count; ++channel) {
            check(taken.insert({fixture.output, channel}).second);
        }
    }
    for (const room::Profile& profile : patch.profiles) {
        check(profile.coolDown() >= 0.0 && profile.startLevel >= 0.0 && profile.startLevel <= 1.0);
        check(leadInBounds(profile.leadSeconds));
        for (const room::Channel& channel : profile.channels) {
            // A channel that maps frequencies is a strobe channel, and every strobe channel
            // maps them.
            check((channel.role == room::ChannelRole::Strobe) == (channel.slowHz > 0.0));
            check(channel.role != room::ChannelRole::Strobe ||
                  (channel.fastHz > channel.slowHz && channel.fastHz <= room::kMaxFlashHz));
        }
    }
    static const Effects effects;
    std::set<std::string> problems;
    room::Room room(patch);
    room.setTimelines(room::buildTimelines(patch, effects.list, problems));
    check(problems.empty());
    room::Frame frame;
    for (double now : {0.0, 0.55, 0.6, 1.5, 3.0}) {
        room.tick(now, now);
        room.frame(now, frame);
        check(frame.devices.size() == patch.fixtures.size());
        const std::vector<room::Universe> universes = room::renderUniverses(patch, frame);
        check(universes.size() == patch.outputs.size());
        // A strobe channel shows its default or a value of its range.
        for (const room::Fixture& fixture : patch.fixtures) {
            const room::Profile& profile = patch.profiles[fixture.profile];
            for (std::size_t i = 0; i < profile.channels.size(); ++i) {
                const room::Channel& channel = profile.channels[i];
                const int value = universes[fixture.output][fixture.address - 1 + i];
                check(channel.role != room::ChannelRole::Strobe || value == channel.defaultValue ||
                      (value >= std::min(channel.slowValue, channel.fastValue) &&
                       value <= std::max(channel.slowValue, channel.fastValue)));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    room::Patch patch;
    std::string error;
    if (room::parsePatch(text, "fuzz.json", patch, error)) {
        checkRoom(patch);
        return 0;
    }
    check(error.compare(0, 11, "fuzz.json: ") == 0 && patch.outputs.empty());
    for (char c : error) {
        const unsigned char byte = static_cast<unsigned char>(c);
        check(byte >= 0x20 && byte != 0x7f);
    }
    return 0;
}
