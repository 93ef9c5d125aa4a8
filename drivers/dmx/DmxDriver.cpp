// The driver's operations: the patch at construction, timelines at setEffects, ticks and colours
// into the room, and the output thread switched with activateAllDevices.
#include "DmxDriver.h"

#include "PatchReader.h"

#include <iostream>
#include <set>

namespace dmx {

DmxDriver::DmxDriver(const std::string& patchPath, std::vector<EffectEntry*> effects) {
    Patch patch;
    std::string error;
    if (!readPatchFile(patchPath, patch, error)) {
        report(error + "; the DMX driver sends nothing");
        return;
    }
    room_ = std::make_unique<Room>(std::move(patch));
    output_ = std::make_unique<OutputLoop>(
        room_->patch().outputs, patchPath,
        [this](double now, std::vector<Universe>& universes) {
            std::lock_guard<std::mutex> lock(roomMutex_);
            room_->frame(now, universes);
        },
        [this](const std::string& message) { report(message); });
    if (!effects.empty()) {
        setEffects(std::move(effects));
    }
}

DmxDriver::~DmxDriver() {
    if (output_ != nullptr) {
        output_->stop();
    }
}

void DmxDriver::report(const std::string& message) {
    std::cerr << "dmx: " + message + "\n" << std::flush;  // one piece: lines never interleave
    std::lock_guard<std::mutex> lock(errorMutex_);
    if (pendingError_.empty()) {
        pendingError_ = message;
    }
}

bool DmxDriver::playEffectAtTime(double time) {
    if (room_ == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(roomMutex_);
    return room_->tick(time, OutputLoop::now());
}

void DmxDriver::setColor(std::string location, int red, int green, int blue) {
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

void DmxDriver::colorFrameDone() {
    if (room_ == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(roomMutex_);
    room_->frameDone();
}

void DmxDriver::activateAllDevices(bool on) {
    if (output_ == nullptr) {
        return;
    }
    if (!on) {
        if (output_->running()) {
            output_->stop();
            std::lock_guard<std::mutex> lock(roomMutex_);
            room_->outputStopped(OutputLoop::now());
        }
        return;
    }
    std::string error;
    if (!output_->start(error)) {
        report(error);
    }
}

void DmxDriver::activateDevice(unsigned int deviceType, bool on) {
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

void DmxDriver::setAutoColorMode(bool on) {
    if (room_ == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(roomMutex_);
    room_->setAutoColour(on);
}

std::string DmxDriver::getErrorMessage() {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return pendingError_;
}

bool DmxDriver::hasError() {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return !pendingError_.empty();
}

void DmxDriver::clearError() {
    std::lock_guard<std::mutex> lock(errorMutex_);
    pendingError_.clear();
}

void DmxDriver::setEffects(std::vector<EffectEntry*> effects) {
    if (room_ == nullptr) {
        return;
    }
    // The patch never changes after construction, so the timelines are built without the lock.
    std::set<std::string> problems;
    RoomTimelines timelines = buildTimelines(room_->patch(), effects, problems);
    for (const std::string& problem : problems) {
        std::cerr << "dmx: " + problem + "\n" << std::flush;
    }
    std::lock_guard<std::mutex> lock(roomMutex_);
    room_->setTimelines(std::move(timelines));
}

void DmxDriver::getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) {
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

std::vector<Universe> DmxDriver::frameAt(double now) {
    std::vector<Universe> universes;
    if (room_ != nullptr) {
        std::lock_guard<std::mutex> lock(roomMutex_);
        room_->frame(now, universes);
    }
    return universes;
}

}  // namespace dmx
