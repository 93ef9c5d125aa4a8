// The room as the patch file describes it: where the frames go (outputs), the channel layouts and
// limits of the devices (profiles) and the devices themselves (fixtures). Read once by the driver
// at start; patch file -> this model -> timelines and frames -> outputs.
#ifndef ROOM_PATCH_H
#define ROOM_PATCH_H

#include "Location.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace room {

// The channels of one DMX universe.
constexpr int kMaxChannels = 512;

// The most outputs a patch may have. Every output shares the driver's one socket, so descriptors
// set no bound; the output thread does: 256 universes at 44 Hz are 11,264 datagrams a second
// (131,072 channels), beyond what a room asks and what one thread sends on time. A longer list
// is a mistake in the patch.
constexpr std::size_t kMaxOutputs = 256;

enum class Protocol { E131, ArtNet, Mqtt, Wled };

constexpr std::uint16_t kE131Port = 5568;
constexpr std::uint16_t kArtNetPort = 6454;

// The bounds of a device's lead time: a scent may be sent well ahead, a light behind a slow
// screen a little after; anything beyond is a mistake in the patch.
constexpr double kMinLeadSeconds = -5.0;
constexpr double kMaxLeadSeconds = 30.0;
// The fastest flash the room plays (a strobe channel's or a flash effect's frequency).
constexpr double kMaxFlashHz = 60.0;

// Devices people own: smart plugs, fans and lights behind an MQTT broker (Home Assistant,
// Zigbee2MQTT, Tasmota), and LED strips running WLED.
constexpr std::uint16_t kMqttPort = 1883;
constexpr std::uint16_t kMqttTlsPort = 8883;
constexpr std::uint16_t kDdpPort = 4048;
constexpr std::uint16_t kWledRealtimePort = 21324;
// DDP's 1440 data bytes per packet, as WLED sends and takes them.
constexpr int kDdpPixelsPerPacket = 480;
// The longest strip a patch may give: 32 DDP packets a frame.
constexpr int kMaxStripPixels = 32 * kDdpPixelsPerPacket;

// The broker an MQTT output publishes to, and how its devices' messages go out.
struct MqttBroker {
    std::string url;  // as the patch gives it: mqtt://HOST[:PORT] or mqtts://HOST[:PORT]
    std::string host;
    std::uint16_t port = kMqttPort;
    bool tls = false;
    std::string caFile;  // TLS: the authority to verify the broker with (else the system's)
    std::string user;
    std::string password;
    std::string passwordFile;  // its first line is the password, read when the output opens
    std::string clientId;
    int qos = 0;
    bool retain = false;
    // Smart devices take a few commands a second: changes only, at most this often per device.
    double maxRateHz = 5.0;
    // Home Assistant's discovery prefix ("homeassistant"); empty: no discovery messages.
    std::string discoveryPrefix;
};

// Which of WLED's network protocols a strip is sent: DDP (UDP 4048) or WLED's own UDP realtime
// (21324: DRGB when the strip fits one packet, DNRGB otherwise).
enum class WledProtocol { Ddp, Realtime };

struct WledStrip {
    WledProtocol protocol = WledProtocol::Ddp;
    int pixels = 0;
    // Realtime only: seconds WLED waits after the last packet before its own effects return.
    int timeoutSeconds = 2;
};

// One DMX universe, one MQTT broker or one WLED strip, sent to one destination.
struct Output {
    std::string name;
    Protocol protocol = Protocol::E131;
    std::string host;        // a host name or IPv4 address; with multicast, the universe's group
    bool multicast = false;  // E1.31 only: 239.255.hi.lo of the universe
    std::uint16_t port =
        5568;  // the protocol's own (E1.31 5568, Art-Net 6454) unless the patch says
    std::uint16_t universe = 1;
    double refreshHz = 44.0;
    std::uint8_t priority = 100;  // E1.31 only
    std::string sourceName = "ImmersaLib";
    std::array<std::uint8_t, 16> cid{};  // E1.31 only: the source's fixed component identifier
    // When synchronised: the universe whose synchronisation packet makes this output's data take
    // effect, sent after each frame's data packets (E1.31 synchronisation, Art-Net's ArtSync).
    bool synchronised = false;
    std::uint16_t syncUniverse = 0;
    MqttBroker mqtt;  // Mqtt only
    WledStrip wled;   // Wled only: host and port above are the strip's controller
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
    Strobe,  // a flash's frequency, mapped onto the channel's range; the default when steady
    Fixed,   // always the channel's default (strobe open, a mode channel, ...)
};

struct Channel {
    ChannelRole role = ChannelRole::Fixed;
    std::uint8_t defaultValue = 0;
    // Strobe only: slowValue gives slowHz, fastValue fastHz, linear in between.
    std::uint8_t slowValue = 0;
    std::uint8_t fastValue = 0;
    double slowHz = 0.0;
    double fastHz = 0.0;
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
    // How far ahead of the picture the device is commanded (its fixtures may say otherwise).
    double leadSeconds = 0.0;

    double coolDown() const { return coolDownSeconds >= 0.0 ? coolDownSeconds : maxOnSeconds; }
    bool hasStrobe() const {
        for (const Channel& channel : channels) {
            if (channel.role == ChannelRole::Strobe) {
                return true;
            }
        }
        return false;
    }
};

// What an MQTT device's command topic takes, as Home Assistant's MQTT devices do: a level in
// percent (a fan, a heater), ON or OFF (a relay), or the JSON light schema (state, brightness,
// colour).
enum class MqttFormat { Percent, OnOff, LightJson };

struct Fixture {
    std::string name;
    std::int32_t kind = 0;  // an EffectKind code
    Location location;
    Location colourLocation;  // the automatic-colour region it follows (its location by default)
    std::size_t output = 0;   // index into Patch::outputs
    int address = 1;          // first channel, 1..512 (DMX outputs)
    std::size_t profile = 0;  // index into Patch::profiles
    // The device shows at media time t what the effects give for t + leadSeconds: a fan that
    // takes 1.5 s to reach speed is sent 1.5 s early.
    double leadSeconds = 0.0;
    // On an MQTT output: the device's command topic, what its messages say, and its own rate
    // (0: the output's).
    std::string topic;
    MqttFormat format = MqttFormat::Percent;
    double maxRateHz = 0.0;
    // On a WLED output: the pixels it lights.
    int firstPixel = 0;
    int pixelCount = 0;
};

inline bool isDmx(Protocol protocol) {
    return protocol == Protocol::E131 || protocol == Protocol::ArtNet;
}

// "239.255.hi.lo", the multicast group of an E1.31 universe.
inline std::string e131MulticastAddress(std::uint16_t universe) {
    return "239.255." + std::to_string(universe >> 8) + "." + std::to_string(universe & 0xff);
}

// The room's web view (outputs/view), served when the patch has a "view" section. Loopback unless
// the patch names another address; port 0 takes any free port.
struct ViewSettings {
    bool enabled = false;
    std::string host = "127.0.0.1";
    std::uint16_t port = 8090;
};

struct Patch {
    std::vector<Output> outputs;
    std::vector<Profile> profiles;
    // In a virtual room (a view and no outputs) the fixtures name no output and address.
    std::vector<Fixture> fixtures;
    // The photosensitive limiter on every light; a patch may switch it off for a room where
    // flashing is a deliberate, supervised choice.
    bool photosensitiveLimit = true;
    ViewSettings view;
};

// The fixtures patched on the output, in patch order.
inline std::vector<std::size_t> fixturesOn(const Patch& patch, std::size_t output) {
    std::vector<std::size_t> fixtures;
    for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
        if (patch.fixtures[i].output == output) {
            fixtures.push_back(i);
        }
    }
    return fixtures;
}

}  // namespace room

#endif
