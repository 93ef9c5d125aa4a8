// The steps run on the caller's thread; the engine's frame loop sends them, the state of the one
// device under test passed through its safety guard, all others dark.
#include "room/DeviceTest.h"

#include "FrameLoop.h"
#include "Room.h"
#include "RoomOutputs.h"
#include "SafetyGuard.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace immersa::tool {

namespace {

bool isRelay(const room::Profile& profile) {
    for (const room::Channel& channel : profile.channels) {
        if (channel.role == room::ChannelRole::Switch) {
            return true;
        }
    }
    return false;
}

room::FixtureState stateOf(double level, room::Rgb colour = room::Rgb{}) {
    room::FixtureState state;
    state.level = level;
    state.colour = colour;
    return state;
}

}  // namespace

std::vector<DeviceTestStep> deviceTestSteps(const room::Patch& patch,
                                            const std::vector<std::size_t>& fixtures) {
    std::vector<DeviceTestStep> steps;
    for (std::size_t i : fixtures) {
        const room::Fixture& fixture = patch.fixtures[i];
        if (fixture.kind == room::kLightKind) {
            steps.push_back({i, "red", stateOf(1.0, {255, 0, 0})});
            steps.push_back({i, "green", stateOf(1.0, {0, 255, 0})});
            steps.push_back({i, "blue", stateOf(1.0, {0, 0, 255})});
            steps.push_back({i, "white", stateOf(1.0, {255, 255, 255})});
        } else if (isRelay(patch.profiles[fixture.profile])) {
            steps.push_back({i, "on", stateOf(1.0)});
        } else {
            steps.push_back({i, "50 %", stateOf(0.5)});
            steps.push_back({i, "100 %", stateOf(1.0)});
        }
    }
    return steps;
}

bool runDeviceTest(const room::Patch& patch, const std::string& patchName,
                   const std::vector<DeviceTestStep>& steps, const DeviceTestRun& run,
                   std::ostream& out, std::string& error) {
    std::mutex mutex;  // guards current and the guards, shared with the frame thread
    const DeviceTestStep* current = nullptr;
    std::vector<room::SafetyGuard> guards(patch.fixtures.size());
    room::FrameLoop loop(
        room::makeRoomOutputs(patch, patchName,
                              [&out](const std::string& message) { out << message << "\n"; }),
        [&](double now, room::Frame& frame) {
            std::lock_guard<std::mutex> lock(mutex);
            frame.now = now;
            frame.started = true;
            frame.devices.assign(patch.fixtures.size(), room::FixtureState{});
            for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
                if (current != nullptr && current->fixture == i) {
                    frame.devices[i] = current->state;
                }
                frame.devices[i].level = guards[i].apply(patch.profiles[patch.fixtures[i].profile],
                                                         frame.devices[i].level, now);
            }
        });
    if (!loop.start(error)) {
        return false;
    }
    const auto pause = [&run](double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!run.stopRequested() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    for (std::size_t s = 0; s < steps.size() && !run.stopRequested(); ++s) {
        out << patch.fixtures[steps[s].fixture].name << ": " << steps[s].what << std::endl;
        {
            std::lock_guard<std::mutex> lock(mutex);
            current = &steps[s];
        }
        const bool last = s + 1 == steps.size();
        // A held state is shown for a step first: an Enter typed ahead must not skip it.
        pause(run.stepSeconds);
        if (last && run.waitWhileHeld && !run.stopRequested()) {
            run.waitWhileHeld();
        }
        // A short dark gap between devices, so that one device's end is seen.
        if (!last && steps[s + 1].fixture != steps[s].fixture) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                current = nullptr;
            }
            pause(run.stepSeconds / 4);
        }
    }
    loop.stop();  // every output's zeros and end of stream
    out << (run.stopRequested() ? "stopped: " : "done: ") << "every device is off" << std::endl;
    return true;
}

}  // namespace immersa::tool
