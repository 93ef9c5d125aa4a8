// The patch format: an object with "outputs", "profiles" and "fixtures", each a list of objects.
// Every object may carry a "comment"; any other field that the format does not know is refused,
// so that a misspelt field never passes silently.
#include "PatchReader.h"

#include "MessageText.h"
#include "PatchFile.h"

#include <immersa/EffectEntry.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace room {

namespace {

using nlohmann::json;

struct PatchMistake : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string inQuotes(const std::string& text) {
    return quoted(text);
}

// One object of the patch being checked: says where it is in every message.
class Entry {
  public:
    Entry(const json& object, std::string where, std::set<std::string> known)
        : object_(object), where_(std::move(where)), known_(std::move(known)) {
        if (!object_.is_object()) {
            fail("is not an object");
        }
        known_.insert("comment");
        for (const auto& item : object_.items()) {
            if (known_.count(item.key()) == 0) {
                fail("unknown field " + inQuotes(item.key()));
            }
        }
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw PatchMistake(where_ + ": " + what);
    }
    [[noreturn]] void failField(const std::string& field, const std::string& what) const {
        fail("field " + inQuotes(field) + ": " + what);
    }
    bool has(const std::string& field) const { return object_.contains(field); }
    const json& field(const std::string& name) const {
        if (!has(name)) {
            fail("the field " + inQuotes(name) + " is missing");
        }
        return object_.at(name);
    }

    std::string text(const std::string& name) const {
        const json& value = field(name);
        if (!value.is_string() || value.get<std::string>().empty()) {
            failField(name, "needs a text that is not empty");
        }
        return value.get<std::string>();
    }
    std::string text(const std::string& name, const std::string& fallback) const {
        return has(name) ? text(name) : fallback;
    }
    double number(const std::string& name, double low, double high) const {
        const json& value = field(name);
        if (!value.is_number()) {
            failField(name, "needs a number");
        }
        const double n = value.get<double>();
        if (!(n >= low && n <= high)) {
            std::ostringstream range;
            range << value.dump() << " is outside " << low << ".." << high;
            failField(name, range.str());
        }
        return n;
    }
    double number(const std::string& name, double low, double high, double fallback) const {
        return has(name) ? number(name, low, high) : fallback;
    }
    long whole(const std::string& name, long low, long high) const {
        const json& value = field(name);
        if (!value.is_number_integer()) {
            failField(name, "needs a whole number");
        }
        const double n = number(name, static_cast<double>(low), static_cast<double>(high));
        return static_cast<long>(n);
    }
    long whole(const std::string& name, long low, long high, long fallback) const {
        return has(name) ? whole(name, low, high) : fallback;
    }

  private:
    const json& object_;
    std::string where_;
    std::set<std::string> known_;
};

const json& list(const json& root, const std::string& name) {
    if (!root.contains(name)) {
        throw PatchMistake("the list " + inQuotes(name) + " is missing");
    }
    const json& value = root.at(name);
    if (!value.is_array()) {
        throw PatchMistake(inQuotes(name) + " is not a list");
    }
    return value;
}

// "output \"room\"", or "outputs[2]" while the name is not known.
std::string place(const char* what, const char* listName, std::size_t index, const json& item) {
    if (item.is_object() && item.contains("name") && item.at("name").is_string()) {
        return std::string(what) + " " + inQuotes(item.at("name").get<std::string>());
    }
    return std::string(listName) + "[" + std::to_string(index) + "]";
}

bool readCid(const std::string& text, std::array<std::uint8_t, 16>& cid) {
    std::string hex;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-' && (i == 8 || i == 13 || i == 18 || i == 23)) {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        hex += text[i];
    }
    if (hex.size() != 32 || (text.size() != 32 && text.size() != 36)) {
        return false;
    }
    for (std::size_t i = 0; i < cid.size(); ++i) {
        cid[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    }
    return true;
}

// A fixed identifier when the patch gives none: the same output name gives the same CID on every
// run and every machine, as a console's does (FNV-1a, marked as a name-based UUID).
std::array<std::uint8_t, 16> cidFromName(const std::string& name) {
    std::array<std::uint8_t, 16> cid{};
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < cid.size(); ++i) {
        for (char c : "ImmersaLib dmx output " + name + std::to_string(i)) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        }
        cid[i] = static_cast<std::uint8_t>(hash >> 56);
    }
    cid[6] = static_cast<std::uint8_t>((cid[6] & 0x0f) | 0x50);
    cid[8] = static_cast<std::uint8_t>((cid[8] & 0x3f) | 0x80);
    return cid;
}

Output readOutput(const Entry& entry) {
    Output output;
    output.name = entry.text("name");
    const std::string protocol = entry.text("protocol");
    if (protocol == "e131") {
        output.protocol = Protocol::E131;
    } else if (protocol == "artnet") {
        output.protocol = Protocol::ArtNet;
    } else {
        entry.failField("protocol", inQuotes(protocol) + " is neither \"e131\" nor \"artnet\"");
    }
    const std::string destination = entry.text("destination");
    output.multicast = destination == "multicast";
    if (output.multicast && output.protocol != Protocol::E131) {
        entry.failField("destination",
                        "multicast is for e131; Art-Net takes a host or a broadcast address");
    }
    if (!output.multicast) {
        output.host = destination;
    }
    output.universe = output.protocol == Protocol::E131
                          ? static_cast<std::uint16_t>(entry.whole("universe", 1, 63999))
                          : static_cast<std::uint16_t>(entry.whole("universe", 0, 32767));
    output.port = static_cast<std::uint16_t>(
        entry.whole("port", 1, 65535, output.protocol == Protocol::E131 ? kE131Port : kArtNetPort));
    if (output.multicast) {
        output.host = e131MulticastAddress(output.universe);
    }
    output.refreshHz = entry.number("refresh-hz", 1, 44, 44);
    output.priority = static_cast<std::uint8_t>(entry.whole("priority", 0, 200, 100));
    output.sourceName = entry.text("source-name", "ImmersaLib " + output.name);
    if (output.sourceName.size() > 63) {
        entry.failField("source-name", "is longer than 63 bytes");
    }
    if (entry.has("cid")) {
        if (!readCid(entry.text("cid"), output.cid)) {
            entry.failField("cid", "needs a UUID such as 6f1b2a3c-0d4e-4f5a-9b6c-7d8e9fa0b1c2");
        }
    } else {
        output.cid = cidFromName(output.name);
    }
    if (entry.has("sync-universe")) {
        output.synchronised = true;
        output.syncUniverse = static_cast<std::uint16_t>(
            output.protocol == Protocol::E131 ? entry.whole("sync-universe", 1, 63999)
                                              : entry.whole("sync-universe", 0, 32767));
    }
    return output;
}

// A strobe channel that says how its values map to frequencies plays flashes itself; one
// without is held at its default (the strobe open).
void readStrobeRange(const Entry& entry, Channel& channel) {
    if (!entry.has("values") && !entry.has("hz")) {
        channel.role = ChannelRole::Fixed;
        return;
    }
    const auto pair = [&entry](const std::string& name, double low, double high) {
        const json& value = entry.field(name);
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() ||
            !value[1].is_number()) {
            entry.failField(name, "needs two numbers: the slowest and the fastest");
        }
        const double slow = value[0].get<double>();
        const double fast = value[1].get<double>();
        if (!(slow >= low && slow <= high && fast >= low && fast <= high)) {
            std::ostringstream range;
            range << value.dump() << " is outside " << low << ".." << high;
            entry.failField(name, range.str());
        }
        return std::make_pair(slow, fast);
    };
    const auto values = pair("values", 0, 255);
    const auto hz = pair("hz", 0, kMaxFlashHz);
    if (!(hz.first > 0.0) || !(hz.second > hz.first)) {
        entry.failField("hz", "needs a slowest frequency above 0 and a fastest above it");
    }
    channel.role = ChannelRole::Strobe;
    channel.slowValue = static_cast<std::uint8_t>(values.first);
    channel.fastValue = static_cast<std::uint8_t>(values.second);
    channel.slowHz = hz.first;
    channel.fastHz = hz.second;
}

Channel readChannel(const Entry& profile, const json& item) {
    static const std::map<std::string, ChannelRole> roles = {
        {"dimmer", ChannelRole::Dimmer}, {"red", ChannelRole::Red},
        {"green", ChannelRole::Green},   {"blue", ChannelRole::Blue},
        {"white", ChannelRole::White},   {"level", ChannelRole::Level},
        {"switch", ChannelRole::Switch}, {"strobe", ChannelRole::Strobe},
        {"fixed", ChannelRole::Fixed}};
    Channel channel;
    std::string role;
    if (item.is_string()) {
        role = item.get<std::string>();
    } else if (item.is_object()) {
        try {
            const Entry entry(item, "channel", {"role", "default", "values", "hz"});
            role = entry.text("role");
            channel.defaultValue = static_cast<std::uint8_t>(entry.whole("default", 0, 255, 0));
            if (role == "strobe") {
                readStrobeRange(entry, channel);
                return channel;
            }
            if (entry.has("values") || entry.has("hz")) {
                entry.fail("only a strobe channel has \"values\" and \"hz\"");
            }
        } catch (const PatchMistake& mistake) {
            profile.failField("channels", mistake.what());
        }
    } else {
        profile.failField("channels", "each channel is a role or an object with \"role\"");
    }
    const auto found = roles.find(role);
    if (found == roles.end()) {
        profile.failField("channels", "unknown role " + inQuotes(role) +
                                          " (dimmer, red, green, blue, white, level, switch, "
                                          "strobe, fixed)");
    }
    channel.role = found->second == ChannelRole::Strobe ? ChannelRole::Fixed : found->second;
    return channel;
}

Profile readProfile(const Entry& entry) {
    Profile profile;
    profile.name = entry.text("name");
    const json& channels = entry.field("channels");
    if (!channels.is_array() || channels.empty() ||
        channels.size() > static_cast<std::size_t>(kMaxChannels)) {
        entry.failField("channels", "needs a list of 1 to 512 channels");
    }
    for (const json& item : channels) {
        profile.channels.push_back(readChannel(entry, item));
    }
    profile.startLevel = entry.number("start-level", 0, 100, 0) / 100.0;
    profile.maxOnSeconds = entry.number("max-on-seconds", 0, 86400, 0);
    profile.minOnSeconds = entry.number("min-on-seconds", 0, 86400, 0);
    profile.minOffSeconds = entry.number("min-off-seconds", 0, 86400, 0);
    profile.coolDownSeconds = entry.number("cool-down-seconds", 0, 86400, profile.maxOnSeconds);
    if (entry.has("cool-down-seconds") && profile.maxOnSeconds == 0.0) {
        entry.failField("cool-down-seconds", "needs \"max-on-seconds\" (it follows a cut-off)");
    }
    profile.leadSeconds = entry.number("lead-seconds", kMinLeadSeconds, kMaxLeadSeconds, 0);
    return profile;
}

std::int32_t readKind(const Entry& entry) {
    const auto code = [](auto kind) { return static_cast<std::int32_t>(kind); };
    static const std::map<std::string, std::int32_t> kinds = {
        {"vibration", code(EffectKind::Vibration)},
        {"spraying", code(EffectKind::Spraying)},
        {"temperature", code(EffectKind::Temperature)},
        {"wind", code(EffectKind::Wind)},
        {"scent", code(EffectKind::Scent)},
        {"light", code(EffectKind::Light)},
        {"fog", code(EffectKind::Fog)}};
    const std::string kind = entry.text("kind");
    const auto found = kinds.find(kind);
    if (found == kinds.end()) {
        entry.failField("kind", "unknown kind " + inQuotes(kind) +
                                    " (vibration, spraying, temperature, wind, scent, light, fog)");
    }
    return found->second;
}

// The position of each output, profile or fixture by name, so that both the duplicate check and
// the fixtures' references take one look-up each, however long the lists are.
class NameIndex {
  public:
    explicit NameIndex(const char* what) : what_(what) {}
    void add(const std::string& name, std::size_t index) {
        if (!positions_.emplace(name, index).second) {
            throw PatchMistake(std::string("two ") + what_ + "s are called " + inQuotes(name));
        }
    }
    std::size_t find(const Entry& entry, const std::string& field) const {
        const std::string name = entry.text(field);
        const auto found = positions_.find(name);
        if (found == positions_.end()) {
            entry.failField(field, std::string("no ") + what_ + " is called " + inQuotes(name));
        }
        return found->second;
    }

  private:
    const char* what_;
    std::unordered_map<std::string, std::size_t> positions_;
};

Location readLocation(const Entry& entry, const std::string& field, const Location& fallback) {
    if (!entry.has(field)) {
        return fallback;
    }
    Location location;
    if (!parseLocation(entry.text(field), location)) {
        entry.failField(field,
                        "needs three parts such as \"left:*:front\" (or a full location term)");
    }
    return location;
}

// A view and no outputs: the fixtures are shown, never sent.
bool isVirtualRoom(const Patch& patch) {
    return patch.view.enabled && patch.outputs.empty();
}

Fixture readFixture(const Entry& entry, const Patch& patch, const NameIndex& outputs,
                    const NameIndex& profiles) {
    Fixture fixture;
    fixture.name = entry.text("name");
    fixture.kind = readKind(entry);
    fixture.location = readLocation(entry, "location", Location{});
    fixture.colourLocation = readLocation(entry, "colour-location", fixture.location);
    fixture.profile = profiles.find(entry, "profile");
    fixture.leadSeconds = entry.number("lead-seconds", kMinLeadSeconds, kMaxLeadSeconds,
                                       patch.profiles[fixture.profile].leadSeconds);
    if (isVirtualRoom(patch) && !entry.has("output") && !entry.has("address")) {
        return fixture;
    }
    fixture.output = outputs.find(entry, "output");
    if (!isDmx(patch.outputs[fixture.output].protocol)) {
        return fixture;  // its topic or pixels: readDeviceFixture
    }
    for (const char* field :
         {"topic", "format", "max-rate-hz", "first-pixel", "pixel-count", "ambient"}) {
        if (entry.has(field)) {
            entry.failField(field, "is for fixtures on mqtt or wled outputs");
        }
    }
    fixture.address = static_cast<int>(entry.whole("address", 1, kMaxChannels));
    const int footprint = static_cast<int>(patch.profiles[fixture.profile].channels.size());
    if (fixture.address - 1 + footprint > kMaxChannels) {
        entry.failField("address", "its " + std::to_string(footprint) + " channels from " +
                                       std::to_string(fixture.address) + " run past channel 512");
    }
    return fixture;
}

// "view": {"listen": "HOST:PORT"}, loopback's port 8090 when it says nothing.
ViewSettings readView(const json& value) {
    const Entry entry(value, "the view", {"listen"});
    ViewSettings view;
    view.enabled = true;
    if (!entry.has("listen")) {
        return view;
    }
    const std::string listen = entry.text("listen");
    const std::size_t colon = listen.rfind(':');
    std::string host = colon == std::string::npos ? "" : listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);  // [::1]:8090
    }
    const std::string port = colon == std::string::npos ? "" : listen.substr(colon + 1);
    const bool digits =
        !port.empty() && port.size() <= 5 &&
        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (host.empty() || !digits || std::stol(port) > 65535) {
        entry.failField("listen", "needs an address and a port such as \"127.0.0.1:8090\"");
    }
    view.host = host;
    view.port = static_cast<std::uint16_t>(std::stol(port));
    return view;
}

// A synchronisation packet goes where the output of its universe goes, so the universe must be
// one that the patch sends in the same protocol.
void refuseUnsentSyncUniverses(const Patch& patch) {
    std::set<std::pair<Protocol, std::uint16_t>> sent;
    for (const Output& output : patch.outputs) {
        if (!isDmx(output.protocol)) {
            continue;
        }
        sent.insert({output.protocol, output.universe});
    }
    for (const Output& output : patch.outputs) {
        if (output.synchronised && sent.count({output.protocol, output.syncUniverse}) == 0) {
            throw PatchMistake(
                "output " + inQuotes(output.name) + ": field \"sync-universe\": universe " +
                std::to_string(output.syncUniverse) + " is no " +
                (output.protocol == Protocol::E131 ? "e131" : "artnet") + " output's universe");
        }
    }
}

void refuseOverlaps(const Patch& patch) {
    if (isVirtualRoom(patch)) {
        return;  // no channels
    }
    // channel owner per output and channel
    std::map<std::pair<std::size_t, int>, const Fixture*> owners;
    for (const Fixture& fixture : patch.fixtures) {
        if (!isDmx(patch.outputs[fixture.output].protocol)) {
            continue;
        }
        const int count = static_cast<int>(patch.profiles[fixture.profile].channels.size());
        for (int channel = fixture.address; channel < fixture.address + count; ++channel) {
            const auto [at, fresh] =
                owners.emplace(std::make_pair(fixture.output, channel), &fixture);
            if (!fresh) {
                throw PatchMistake("fixture " + inQuotes(fixture.name) + ": channel " +
                                   std::to_string(channel) + " of output " +
                                   inQuotes(patch.outputs[fixture.output].name) +
                                   " is already fixture " + inQuotes(at->second->name) + "'s");
            }
        }
    }
}

// Outputs and fixtures for devices people own: MQTT brokers and WLED strips. A fixture there has
// a topic or a pixel range where a DMX fixture has an address.

// What is wrong with a broker's address, or nothing: "mqtt://HOST[:PORT]" or
// "mqtts://HOST[:PORT]", read into broker.
std::string brokerAddressProblem(const std::string& url, MqttBroker& broker) {
    broker.url = url;
    const std::size_t schemeEnd = url.find("://");
    const std::string scheme = schemeEnd == std::string::npos ? "" : url.substr(0, schemeEnd);
    if (scheme != "mqtt" && scheme != "mqtts") {
        return "needs mqtt://HOST[:PORT] or mqtts://HOST[:PORT]";
    }
    broker.tls = scheme == "mqtts";
    broker.port = broker.tls ? kMqttTlsPort : kMqttPort;
    std::string rest = url.substr(schemeEnd + 3);
    if (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    const std::size_t colon = rest.find(':');
    broker.host = rest.substr(0, colon);
    if (broker.host.empty() || rest.find_first_of("/@[]?# ") != std::string::npos) {
        return "needs a host (a name or an IPv4 address), no path or user: " + inQuotes(url);
    }
    if (colon != std::string::npos) {
        const std::string port = rest.substr(colon + 1);
        const bool digits =
            !port.empty() && port.size() <= 5 &&
            std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        const long number = digits ? std::stol(port) : 0;
        if (number < 1 || number > 65535) {
            return "its port " + inQuotes(port) + " is not 1..65535";
        }
        broker.port = static_cast<std::uint16_t>(number);
    }
    return "";
}

void readBrokerUrl(const Entry& entry, MqttBroker& broker) {
    const std::string problem = brokerAddressProblem(entry.text("broker"), broker);
    if (!problem.empty()) {
        entry.failField("broker", problem);
    }
}

bool flag(const Entry& entry, const std::string& name, bool fallback) {
    if (!entry.has(name)) {
        return fallback;
    }
    const json& value = entry.field(name);
    if (!value.is_boolean()) {
        entry.failField(name, "needs true or false");
    }
    return value.get<bool>();
}

void readMqttOutput(const Entry& entry, Output& output) {
    MqttBroker& broker = output.mqtt;
    readBrokerUrl(entry, broker);
    broker.user = entry.text("user", "");
    broker.password = entry.has("password") ? entry.text("password") : "";
    broker.passwordFile = entry.text("password-file", "");
    if (entry.has("password") && entry.has("password-file")) {
        entry.failField("password-file", "give either \"password\" or \"password-file\"");
    }
    if ((entry.has("password") || entry.has("password-file")) && broker.user.empty()) {
        entry.failField(entry.has("password") ? "password" : "password-file",
                        "needs a \"user\" (MQTT sends a password only with a user name)");
    }
    broker.caFile = entry.text("ca-file", "");
    if (!broker.caFile.empty() && !broker.tls) {
        entry.failField("ca-file", "is for a broker reached over TLS (mqtts://)");
    }
    broker.clientId = entry.text("client-id", "");
    if (broker.clientId.size() > 23) {
        entry.failField("client-id", "is longer than the 23 bytes every broker takes");
    }
    broker.qos = static_cast<int>(entry.whole("qos", 0, 2, 0));
    broker.retain = flag(entry, "retain", false);
    broker.maxRateHz = entry.number("max-rate-hz", 0.1, 50, 5);
    if (entry.has("discovery")) {
        const json& value = entry.field("discovery");
        if (value.is_boolean()) {
            broker.discoveryPrefix = value.get<bool>() ? "homeassistant" : "";
        } else {
            broker.discoveryPrefix = entry.text("discovery");
        }
    }
    output.refreshHz = entry.number("refresh-hz", 1, 50, 25);
}

void readWledOutput(const Entry& entry, Output& output) {
    WledStrip& strip = output.wled;
    output.host = entry.text("destination");
    const std::string mode = entry.text("mode", "ddp");
    if (mode == "ddp") {
        strip.protocol = WledProtocol::Ddp;
    } else if (mode == "realtime") {
        strip.protocol = WledProtocol::Realtime;
    } else {
        entry.failField("mode", inQuotes(mode) + " is neither \"ddp\" nor \"realtime\"");
    }
    output.port = static_cast<std::uint16_t>(entry.whole(
        "port", 1, 65535, strip.protocol == WledProtocol::Ddp ? kDdpPort : kWledRealtimePort));
    strip.pixels = static_cast<int>(entry.whole("pixels", 1, kMaxStripPixels));
    if (entry.has("timeout-seconds") && strip.protocol != WledProtocol::Realtime) {
        entry.failField("timeout-seconds", "is for \"mode\": \"realtime\"");
    }
    strip.timeoutSeconds = static_cast<int>(entry.whole("timeout-seconds", 1, 255, 2));
    output.refreshHz = entry.number("refresh-hz", 1, 60, 40);
}

// False when item is no MQTT or WLED output (the DMX reader then reads it, or says what is
// wrong).
bool readDeviceOutput(const json& item, const std::string& where, Output& output) {
    if (!item.is_object() || !item.contains("protocol") || !item.at("protocol").is_string()) {
        return false;
    }
    const std::string protocol = item.at("protocol").get<std::string>();
    if (protocol == "mqtt") {
        const Entry entry(
            item, where,
            {"name", "protocol", "broker", "user", "password", "password-file", "ca-file",
             "client-id", "qos", "retain", "max-rate-hz", "discovery", "refresh-hz"});
        output.name = entry.text("name");
        output.protocol = Protocol::Mqtt;
        readMqttOutput(entry, output);
        return true;
    }
    if (protocol == "wled") {
        const Entry entry(item, where,
                          {"name", "protocol", "destination", "port", "mode", "pixels",
                           "timeout-seconds", "refresh-hz"});
        output.name = entry.text("name");
        output.protocol = Protocol::Wled;
        readWledOutput(entry, output);
        return true;
    }
    return false;
}

// A light takes the JSON light schema; a device whose profile is a relay alone takes ON and OFF;
// anything else a level in percent.
MqttFormat defaultFormat(const Fixture& fixture, const Profile& profile) {
    if (fixture.kind == static_cast<std::int32_t>(EffectKind::Light)) {
        return MqttFormat::LightJson;
    }
    const bool relay = std::all_of(profile.channels.begin(), profile.channels.end(),
                                   [](const Channel& c) { return c.role == ChannelRole::Switch; });
    return relay ? MqttFormat::OnOff : MqttFormat::Percent;
}

void readMqttFixture(const Entry& entry, const Patch& patch, Fixture& fixture) {
    fixture.topic = entry.text("topic");
    if (fixture.topic.find_first_of(std::string("+#\0", 3)) != std::string::npos) {
        entry.failField("topic", "a topic published to has no wildcard (+, #) and no NUL");
    }
    if (fixture.topic.size() > 65535) {
        entry.failField("topic", "is longer than MQTT's 65535 bytes");
    }
    fixture.format = defaultFormat(fixture, patch.profiles[fixture.profile]);
    if (entry.has("format")) {
        static const std::map<std::string, MqttFormat> formats = {{"percent", MqttFormat::Percent},
                                                                  {"on-off", MqttFormat::OnOff},
                                                                  {"light", MqttFormat::LightJson}};
        const std::string format = entry.text("format");
        const auto found = formats.find(format);
        if (found == formats.end()) {
            entry.failField("format",
                            "unknown format " + inQuotes(format) + " (percent, on-off, light)");
        }
        fixture.format = found->second;
    }
    fixture.maxRateHz = entry.number("max-rate-hz", 0.1, 50, 0);
}

// The regions of the picture along a strip laid up the left side, across the top and down the
// right side, as a viewer sees them (the automatic-colour regions' location terms).
const std::vector<std::string>& leftTopRight() {
    static const std::vector<std::string> regions = {
        "centerleft:*:front", "centerleft:*:midway",  "centerleft:*:back",  "center:*:back",
        "centerright:*:back", "centerright:*:midway", "centerright:*:front"};
    return regions;
}

// The fixture, or for an ambient strip one part per region, the pixels shared out in order.
std::vector<Fixture> readWledFixture(const Entry& entry, const Patch& patch, Fixture fixture) {
    const int pixels = patch.outputs[fixture.output].wled.pixels;
    if (fixture.kind != static_cast<std::int32_t>(EffectKind::Light)) {
        entry.failField("kind", "a WLED strip shows lights only");
    }
    fixture.firstPixel = static_cast<int>(entry.whole("first-pixel", 0, pixels - 1, 0));
    fixture.pixelCount = static_cast<int>(
        entry.whole("pixel-count", 1, pixels - fixture.firstPixel, pixels - fixture.firstPixel));
    if (!entry.has("ambient")) {
        return {fixture};
    }
    if (entry.has("colour-location")) {
        entry.failField("colour-location", "an ambient strip follows the regions of \"ambient\"");
    }
    std::vector<std::string> terms;
    const json& ambient = entry.field("ambient");
    if (ambient.is_string() && ambient.get<std::string>() == "left-top-right") {
        terms = leftTopRight();
    } else if (ambient.is_array() && !ambient.empty() &&
               std::all_of(ambient.begin(), ambient.end(),
                           [](const json& term) { return term.is_string(); })) {
        terms = ambient.get<std::vector<std::string>>();
    } else {
        entry.failField("ambient",
                        "needs \"left-top-right\" or a list of regions such as "
                        "[\"centerleft:*:midway\", \"center:*:back\"]");
    }
    const int parts = static_cast<int>(terms.size());
    if (parts > fixture.pixelCount) {
        entry.failField("ambient", std::to_string(parts) + " regions on " +
                                       std::to_string(fixture.pixelCount) + " pixels");
    }
    std::vector<Fixture> laid;
    for (int part = 0; part < parts; ++part) {
        Fixture piece = fixture;
        if (!parseLocation(terms[part], piece.colourLocation)) {
            entry.failField("ambient", inQuotes(terms[part]) +
                                           " needs three parts such as \"centerleft:*:midway\"");
        }
        piece.name = fixture.name + "/" + std::to_string(part + 1);
        piece.firstPixel = fixture.firstPixel + part * fixture.pixelCount / parts;
        piece.pixelCount =
            fixture.firstPixel + (part + 1) * fixture.pixelCount / parts - piece.firstPixel;
        laid.push_back(std::move(piece));
    }
    return laid;
}

// Whatever a fixture on an MQTT or WLED output has in place of an address; other fixtures as
// they are.
std::vector<Fixture> readDeviceFixture(const Entry& entry, const Patch& patch, Fixture fixture) {
    if (isVirtualRoom(patch)) {
        return {fixture};  // no output
    }
    const Protocol protocol = patch.outputs[fixture.output].protocol;
    if (isDmx(protocol)) {
        return {fixture};
    }
    if (entry.has("address")) {
        entry.failField("address", "is for fixtures on e131 or artnet outputs");
    }
    const bool mqtt = protocol == Protocol::Mqtt;
    for (const char* field : {"topic", "format", "max-rate-hz"}) {
        if (!mqtt && entry.has(field)) {
            entry.failField(field, "is for fixtures on mqtt outputs");
        }
    }
    for (const char* field : {"first-pixel", "pixel-count", "ambient"}) {
        if (mqtt && entry.has(field)) {
            entry.failField(field, "is for fixtures on wled outputs");
        }
    }
    if (mqtt) {
        readMqttFixture(entry, patch, fixture);
        return {fixture};
    }
    return readWledFixture(entry, patch, std::move(fixture));
}

void refusePixelOverlaps(const Patch& patch) {
    if (isVirtualRoom(patch)) {
        return;  // no strips
    }
    std::map<std::pair<std::size_t, int>, const Fixture*> owners;
    for (const Fixture& fixture : patch.fixtures) {
        if (patch.outputs[fixture.output].protocol != Protocol::Wled) {
            continue;
        }
        for (int pixel = fixture.firstPixel; pixel < fixture.firstPixel + fixture.pixelCount;
             ++pixel) {
            const auto [at, fresh] =
                owners.emplace(std::make_pair(fixture.output, pixel), &fixture);
            if (!fresh) {
                throw PatchMistake("fixture " + inQuotes(fixture.name) + ": pixel " +
                                   std::to_string(pixel) + " of output " +
                                   inQuotes(patch.outputs[fixture.output].name) +
                                   " is already fixture " + inQuotes(at->second->name) + "'s");
            }
        }
    }
}

Patch readRoot(const json& root) {
    if (!root.is_object()) {
        throw PatchMistake("the patch is not a JSON object");
    }
    const Entry top(root, "the patch",
                    {"outputs", "profiles", "fixtures", "photosensitive-limit", "view"});
    Patch patch;
    const std::string limit = top.text("photosensitive-limit", "on");
    if (limit != "on" && limit != "off") {
        top.failField("photosensitive-limit", inQuotes(limit) + " is neither \"on\" nor \"off\"");
    }
    patch.photosensitiveLimit = limit == "on";
    if (root.contains("view")) {
        patch.view = readView(root.at("view"));
    }
    static const json noOutputs = json::array();
    const json& outputs =
        patch.view.enabled && !root.contains("outputs") ? noOutputs : list(root, "outputs");
    if (outputs.size() > kMaxOutputs) {
        throw PatchMistake("\"outputs\" holds " + std::to_string(outputs.size()) +
                           " outputs, more than the " + std::to_string(kMaxOutputs) +
                           " the driver sends");
    }
    NameIndex outputNames("output");
    NameIndex profileNames("profile");
    NameIndex fixtureNames("fixture");
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string where = place("output", "outputs", i, outputs[i]);
        Output output;
        if (!readDeviceOutput(outputs[i], where, output)) {
            const Entry entry(outputs[i], where,
                              {"name", "protocol", "destination", "port", "universe", "refresh-hz",
                               "priority", "source-name", "cid", "sync-universe"});
            output = readOutput(entry);
        }
        outputNames.add(output.name, patch.outputs.size());
        patch.outputs.push_back(std::move(output));
    }
    const json& profiles = list(root, "profiles");
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const Entry entry(profiles[i], place("profile", "profiles", i, profiles[i]),
                          {"name", "channels", "start-level", "max-on-seconds", "min-on-seconds",
                           "min-off-seconds", "cool-down-seconds", "lead-seconds"});
        Profile profile = readProfile(entry);
        profileNames.add(profile.name, patch.profiles.size());
        patch.profiles.push_back(std::move(profile));
    }
    const json& fixtures = list(root, "fixtures");
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const Entry entry(fixtures[i], place("fixture", "fixtures", i, fixtures[i]),
                          {"name", "kind", "location", "colour-location", "output", "address",
                           "profile", "lead-seconds", "topic", "format", "max-rate-hz",
                           "first-pixel", "pixel-count", "ambient"});
        Fixture fixture = readFixture(entry, patch, outputNames, profileNames);
        for (Fixture& part : readDeviceFixture(entry, patch, fixture)) {
            fixtureNames.add(part.name, patch.fixtures.size());
            patch.fixtures.push_back(std::move(part));
        }
    }
    refusePixelOverlaps(patch);
    refuseUnsentSyncUniverses(patch);
    refuseOverlaps(patch);
    return patch;
}

}  // namespace

bool parsePatch(const std::string& text, const std::string& fileName, Patch& patch,
                std::string& error) {
    try {
        json root;
        try {
            root = json::parse(text);
        } catch (const json::parse_error& e) {
            // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." without its
            // tag
            std::string what = e.what();
            const std::size_t tagEnd = what.find("] ");
            // (it quotes the bytes last read, DEL and the C1 controls unescaped)
            throw PatchMistake("not valid JSON: " + escaped(tagEnd == std::string::npos
                                                                ? what
                                                                : what.substr(tagEnd + 2)));
        }
        patch = readRoot(root);
        return true;
    } catch (const PatchMistake& mistake) {
        error = escaped(fileName) + ": " + mistake.what();
    } catch (const std::exception& e) {
        error = escaped(fileName) + ": " + escaped(e.what());
    }
    return false;
}

bool readBrokerAddress(const std::string& url, MqttBroker& broker, std::string& error) {
    error = brokerAddressProblem(url, broker);
    return error.empty();
}

bool readPatchFile(const std::string& path, Patch& patch, std::string& error) {
    std::string text;
    std::uint64_t size = 0;
    std::string reason;
    if (!readRegularFile(path, kMaxPatchBytes, text, size, reason)) {
        error = escaped(path) + ": " + reason;
        return false;
    }
    if (size > kMaxPatchBytes || text.size() > kMaxPatchBytes) {
        error = escaped(path) + ": the patch file holds " +
                (size > kMaxPatchBytes ? std::to_string(size) + " bytes"
                                       : "more than " + std::to_string(kMaxPatchBytes) + " bytes") +
                ", more than the " + std::to_string(kMaxPatchBytes) + " a patch may have";
        return false;
    }
    return parsePatch(text, path, patch, error);
}

}  // namespace room
