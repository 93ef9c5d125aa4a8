// The driver's operations: the patch at construction, timelines at setEffects, ticks and colours
// into the room, and the frame thread switched with activateAllDevices.
#include "RoomDriver.h"

#include "MessageText.h"
#include "PatchReader.h"
#include "RoomOutputs.h"

#include <cstdlib>
#include <iostream>
#include <set>

namespace room {

RoomDriver::RoomDriver(const std::string& patchPath, std::vector<EffectEntry*> effects) {
    Patch patch;
    std::string error;
    if (!readPatchFile(patchPath, patch, error)) {
        report(error + "; the room sends nothing");
        return;
    }
    if (!patch.photosensitiveLimit) {
        std::cerr << "room: " + escaped(patchPath) +
                         ": \"photosensitive-limit\" is \"off\": flashing lights reach the room "
                         "unlimited\n"
                  << std::flush;
    }
    room_ = std::make_unique<Room>(std::move(patch));
    output_ = std::make_unique<FrameLoop>(
        makeRoomOutputs(room_->patch(), patchPath,
                        [this](const std::string& message) { report(message); }),
        [this](double now, Frame& frame) {
            std::vector<std::string> notices;
            {
                std::lock_guard<std::mutex> lock(roomMutex_);
                room_->frame(now, frame);
                notices = room_->takeNotices();
            }
            for (const std::string& notice : notices) {
                std::cerr << "room: " + notice + "\n" << std::flush;
            }
        });
    if (!effects.empty()) {
        setEffects(std::move(effects));
    }
}

RoomDriver::~RoomDriver() {
    if (output_ != nullptr) {
        output_->stop();
    }
}

void RoomDriver::report(const std::string& message) {
    std::cerr << "room: " + message + "\n" << std::flush;  // one piece: lines never interleave
    std::lock_guard<std::mutex> lock(errorMutex_);
    if (pendingError_.empty()) {
        pendingError_ = message;
    }
}

bool RoomDriver::playEffectAtTime(double time) {
    if (room_ == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(roomMutex_);
    return room_->tick(time, FrameLoop::now());
}

void RoomDriver::setColor(std::string location, int red, int green, int blue) {
    Location region;
    if (room_ == nullptr || !parseLocation(location, region)) {
        return;
    }
    const auto byte = [](int value) {
        return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    std::lock_guard<std::mutex> lock(roomMutex_);
    room_->setRegionColour(region, Rgb{byte(red), byte(green), byte(blue)});
}

void RoomDriver::colorFrameDone() {
    if (room_ == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(roomMutex_);
    room_->frameDone();
}

void RoomDriver::activateAllDevices(bool on) {
    if (output_ == nullptr) {
        return;
    }
    if (!on) {
        if (output_->running()) {
            output_->stop();
            std::lock_guard<std::mutex> lock(roomMutex_);
            room_->outputStopped(FrameLoop::now());
        }
        return;
    }
    std::string error;
    if (!output_->start(error)) {
        report(error);
    }
}

void RoomDriver::activateDevice(unsigned int deviceType, bool on) {
    if (room_ == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(roomMutex_);
    if (deviceType == static_cast<unsigned int>(kAutoColourDeviceType)) {
        room_->setKindActive(kLightKind, on);
    } else if (deviceType > static_cast<unsigned int>(kDeviceTypeBase)) {
        room_->setKindActive(static_cast<std::int32_t>(deviceType - kDeviceTypeBase), on);
    }
}

void RoomDriver::setAutoColorMode(bool on) {
    if (room_ == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(roomMutex_);
    room_->setAutoColour(on);
}

std::string RoomDriver::getErrorMessage() {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return pendingError_;
}

bool RoomDriver::hasError() {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return !pendingError_.empty();
}

void RoomDriver::clearError() {
    std::lock_guard<std::mutex> lock(errorMutex_);
    pendingError_.clear();
}

void RoomDriver::setEffects(std::vector<EffectEntry*> effects) {
    if (room_ == nullptr) {
        return;
    }
    // The patch never changes after construction, so the timelines are built without the lock.
    std::set<std::string> problems;
    RoomTimelines timelines = buildTimelines(room_->patch(), effects, problems);
    // Drivers receive the effects alone; a host names their description in the environment (the
    // immersa tool does), for the room's view.
    const char* description = std::getenv(kDescriptionVariable);
    timelines.description = description == nullptr ? "" : description;
    for (const std::string& problem : problems) {
        std::cerr << "room: " + problem + "\n" << std::flush;
    }
    std::lock_guard<std::mutex> lock(roomMutex_);
    room_->setTimelines(std::move(timelines));
}

void RoomDriver::getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) {
    if (room_ == nullptr || deviceTypes == nullptr) {
        return;
    }
    std::set<std::int32_t> kinds;
    for (const Fixture& fixture : room_->patch().fixtures) {
        kinds.insert(fixture.kind);
    }
    for (std::int32_t kind : kinds) {
        deviceTypes->push_back(kind == kLightKind ? kAutoColourDeviceType : kDeviceTypeBase + kind);
    }
}

Frame RoomDriver::frameAt(double now) {
    Frame frame;
    if (room_ != nullptr) {
        std::lock_guard<std::mutex> lock(roomMutex_);
        room_->frame(now, frame);
    }
    return frame;
}

std::vector<Universe> RoomDriver::universesAt(double now) {
    return room_ == nullptr ? std::vector<Universe>()
                            : renderUniverses(room_->patch(), frameAt(now));
}

}  // namespace room
