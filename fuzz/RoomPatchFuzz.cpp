// libFuzzer target: any bytes read as a DMX patch give either a room that keeps the model's rules
// (unique names, references in range, every fixture's channels inside its universe and nobody
// else's, at most 256 outputs) and renders a frame, or one message line that starts with the
// file's name and holds no control character; never a crash, a hang or a leak.
#include "PatchReader.h"
#include "Room.h"
#include "dmx/DmxUniverse.h"

#include <cstddef>
#include <cstdint>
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

void checkRoom(const room::Patch& patch) {
    check(patch.outputs.size() <= room::kMaxOutputs);
    checkUniqueNames(patch.outputs);
    checkUniqueNames(patch.profiles);
    checkUniqueNames(patch.fixtures);
    std::set<std::pair<std::size_t, int>> taken;
    for (const room::Fixture& fixture : patch.fixtures) {
        check(fixture.output < patch.outputs.size() && fixture.profile < patch.profiles.size());
        const int count = static_cast<int>(patch.profiles[fixture.profile].channels.size());
        check(fixture.address >= 1 && fixture.address - 1 + count <= room::kMaxChannels);
        for (int channel = fixture.address; channel < fixture.address + count; ++channel) {
            check(taken.insert({fixture.output, channel}).second);
        }
    }
    for (const room::Profile& profile : patch.profiles) {
        check(profile.coolDown() >= 0.0 && profile.startLevel >= 0.0 && profile.startLevel <= 1.0);
    }
    room::Room room(patch);
    room.tick(0.0, 0.0);
    std::vector<room::Universe> universes;
    room::Frame frame;
    room.frame(0.0, frame);
    universes = room::renderUniverses(patch, frame);
    check(universes.size() == patch.outputs.size());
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
