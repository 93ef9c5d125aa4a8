// The rig's processes are started in the order a venue would: broker, rooms, player, follower.
#include "RoomSyncRig.h"

#include "FrameLoop.h"

#include "support/SemText.h"
#include "support/TestVideo.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace immersa::test {

namespace {

constexpr int kFixtures = 20;
constexpr double kLeadStep = 0.005;
// The fade: 25.5 s to full, so that each DMX step is 0.1 s of media time.
constexpr double kFadeSeconds = 25.5;
constexpr std::size_t kSlotsOffset = 126;  // where an E1.31 data packet's 512 slots begin

void waitForText(BackgroundProgram& program, const std::string& text, const char* what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (program.outputSoFar().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error(std::string(what) +
                                     " did not start: " + program.finish(0).err);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

E131Capture::E131Capture() : thread_(&E131Capture::run, this) {}

E131Capture::~E131Capture() {
    stop_ = true;
    thread_.join();
}

void E131Capture::run() {
    while (!stop_) {
        const std::vector<std::uint8_t> datagram = receiver_.receive(50);
        const double at = room::FrameLoop::now();
        if (datagram.size() != kSlotsOffset + 512) {
            continue;  // nothing came, or no data packet
        }
        Packet packet;
        packet.at = at;
        std::copy(datagram.begin() + kSlotsOffset, datagram.end(), packet.slots.begin());
        std::lock_guard<std::mutex> lock(mutex_);
        packets_.push_back(packet);
    }
}

std::vector<E131Capture::Packet> E131Capture::since(double from) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Packet> taken;
    for (const Packet& packet : packets_) {
        if (packet.at >= from) {
            taken.push_back(packet);
        }
    }
    return taken;
}

E131Capture::Packet E131Capture::last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return packets_.empty() ? Packet{} : packets_.back();
}

double shownTime(const Slots& slots) {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    const double step = kFadeSeconds / 255.0;
    for (int k = 0; k < kFixtures; ++k) {
        const int value = slots[static_cast<std::size_t>(k)];
        if (value == 0 || value == 255) {
            return std::nan("");
        }
        const double lead = k * kLeadStep;
        low = std::max(low, (value - 0.5) * step - lead);
        high = std::min(high, (value + 0.5) * step - lead);
    }
    return low <= high ? (low + high) / 2.0 : std::nan("");
}

std::string syncPatch(int port) {
    std::string fixtures;
    for (int k = 0; k < kFixtures; ++k) {
        fixtures += std::string(k > 0 ? ", " : "") + R"({"name": "f)" + std::to_string(k) +
                    R"(", "kind": "light", "output": "room", "profile": "dimmer", "address": )" +
                    std::to_string(k + 1) + R"(, "lead-seconds": )" +
                    std::to_string(k * kLeadStep) + "}";
    }
    return R"({"outputs": [{"name": "room", "protocol": "e131", "destination": "127.0.0.1",
                            "universe": 1, "port": )" +
           std::to_string(port) + R"(}],
              "profiles": [{"name": "dimmer", "channels": ["dimmer"]}],
              "fixtures": [)" +
           fixtures + "]}";
}

std::string syncDescription() {
    return semDocument("si:timeScale=\"1000\"",
                       "<sedl:Effect xsi:type=\"sev:LightType\" si:pts=\"0\" activate=\"true\" "
                       "intensity-value=\"100\" intensity-range=\"0 100\" fade=\"25500\"/>");
}

RoomSyncRig::RoomSyncRig(double videoSeconds, int rooms) {
    description_ = dir_.write("show.sem.xml", syncDescription());
    captures_.push_back(std::make_unique<E131Capture>());
    folder_.addPlugin(IMMERSA_ROOM_PLUGIN_PATH);
    folder_.writePluginList("room.so;1;");
    std::ofstream(folder_.path() + "/room.json") << syncPatch(captures_[0]->port());
    for (int i = 0; i < rooms; ++i) {
        addRoom();
    }
    mpv_ = std::make_unique<MpvPlayer>(
        std::vector<std::string>{makeTestVideo(dir_.path(), "show.mkv", videoSeconds)},
        std::vector<std::string>{"--pause"});
    ScopedEnvironment installation("IMMERSA", folder_.path());
    follower_ = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{IMMERSA_TOOL_PATH, "follow", "--publish", broker_.url() + "/show",
                                 mpv_->socket(), description_});
    waitForText(*follower_, "Following mpv", "the follower");
}

RoomSyncRig::~RoomSyncRig() {
    follower_->requestStop();
    follower_->finish(5000);
    for (auto& room : rooms_) {
        room->requestStop();
        room->finish(5000);
    }
}

void RoomSyncRig::addRoom() {
    captures_.push_back(std::make_unique<E131Capture>());
    const std::string patch = dir_.write("room" + std::to_string(captures_.size()) + ".json",
                                         syncPatch(captures_.back()->port()));
    rooms_.push_back(std::make_unique<BackgroundProgram>(std::vector<std::string>{
        IMMERSA_TOOL_PATH, "room", "play", "--subscribe", broker_.url() + "/show", patch}));
    waitForText(*rooms_.back(), "Following the show", "a room");
}

}  // namespace immersa::test
