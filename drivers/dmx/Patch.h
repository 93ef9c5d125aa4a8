// The room as the patch file describes it: where the DMX goes (outputs), the channel layouts of
// the devices (profiles) and the devices themselves (fixtures). Read once by the driver at start;
// patch file -> this model -> timelines and frames.
#ifndef DMX_PATCH_H
#define DMX_PATCH_H

#include "Location.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dmx {

// The channels of one DMX universe.
constexpr int kMaxChannels = 512;

// The most outputs a patch may have. Every output shares the driver's one socket, so descriptors
// set no bound; the output thread does: 256 universes at 44 Hz are 11,264 datagrams a second
// (131,072 channels), beyond what a room asks and what one thread sends on time. A longer list
// is a mistake in the patch.
constexpr std::size_t kMaxOutputs = 256;

enum class Protocol { E131, ArtNet };

// One DMX universe sent to one destination.
struct Output {
    std::string name;
    Protocol protocol = Protocol::E131;
    std::string host;        // a host name or IPv4 address; empty with multicast
    bool multicast = false;  // E1.31 only: 239.255.hi.lo of the universe
    std::uint16_t port =
        5568;  // the protocol's own (E1.31 5568, Art-Net 6454) unless the patch says
    std::uint16_t universe = 1;
    double refreshHz = 44.0;
    std::uint8_t priority = 100;  // E1.31 only
    std::string sourceName = "ImmersaLib";
    std::array<std::uint8_t, 16> cid{};  // E1.31 only: the source's fixed component identifier
};

// What one DMX channel of a fixture carries.
enum class ChannelRole {
    Dimmer,  // the effect's level
    Red,
    Green,
    Blue,
    White,   // the common part of red, green and blue
    Level,   // the effect's level, raised to the profile's start level when on
    Switch,  // a relay: full when the level is above 0, else 0
    Fixed,   // always the channel's default (strobe open, a mode channel, ...)
};

struct Channel {
    ChannelRole role = ChannelRole::Fixed;
    std::uint8_t defaultValue = 0;
};

// A fixture's channel layout and its device's limits.
struct Profile {
    std::string name;
    std::vector<Channel> channels;
    double startLevel = 0.0;     // 0..1: the lowest level at which the device runs (a fan)
    double maxOnSeconds = 0.0;   // > 0: switched off after this long on (fog, spray, scent)
    double minOnSeconds = 0.0;   // a heater stays on at least this long once on
    double minOffSeconds = 0.0;  // and off at least this long once off
    // After a cut at the maximum on-time, off at least this long (and an off this long ends a
    // run); below 0: as long as the maximum on-time.
    double coolDownSeconds = -1.0;

    double coolDown() const { return coolDownSeconds >= 0.0 ? coolDownSeconds : maxOnSeconds; }
};

struct Fixture {
    std::string name;
    std::int32_t kind = 0;  // an EffectKind code
    Location location;
    Location colourLocation;  // the automatic-colour region it follows (its location by default)
    std::size_t output = 0;   // index into Patch::outputs
    int address = 1;          // first channel, 1..512
    std::size_t profile = 0;  // index into Patch::profiles
};

struct Patch {
    std::vector<Output> outputs;
    std::vector<Profile> profiles;
    std::vector<Fixture> fixtures;
};

}  // namespace dmx

#endif
