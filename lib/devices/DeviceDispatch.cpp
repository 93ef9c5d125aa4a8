// The traffic from the registry to the drivers once they are loaded: effect lists, the playback
// tick, the video length, the device switches and the automatic-colour messages. The library
// never decides which effects are due: each driver does, from the list and the time. Every
// fan-out holds the dispatch lock and stops each driver's exceptions at that driver.
#include "DeviceContext.h"

#include "DriverCall.h"

#include <utility>

namespace immersa {

namespace {

// Drivers that declare this code take automatic light colours.
constexpr std::int32_t kLightDeviceType = 100;

}  // namespace

template <typename Call>
void DeviceContext::forEachDeclaration(std::int32_t deviceType, const char* operation, Call call) {
    std::lock_guard<std::mutex> guard(dispatchLock);
    forEachDeclarationLocked(deviceType, operation, call);
}

template <typename Call>
void DeviceContext::forEachDeclarationLocked(std::int32_t deviceType, const char* operation,
                                             Call call) {
    for (auto& registered : drivers) {
        Registration& registration = registered.second;
        for (std::int32_t declared : *registration.deviceTypes) {
            if (declared == deviceType) {
                callDriver(registration.fileName, operation, [&] { call(*registration.driver); });
            }
        }
    }
}

int DeviceContext::setEffects(EffectList effects) {
    std::vector<EffectEntry*> pointers;
    pointers.reserve(effects.size());
    for (const auto& effect : effects) {
        pointers.push_back(effect.get());
    }
    // Freed when this returns, after the lock.
    SpareEntries previousSpares;
    std::vector<EffectList> noLongerHeld;
    std::lock_guard<std::mutex> guard(dispatchLock);
    // Room to park the old list should a driver throw, made before any driver has the new one.
    partlyHandedOut.reserve(partlyHandedOut.size() + 1);
    int reached = 0;
    for (auto& registered : drivers) {
        Registration& registration = registered.second;
        if (callDriver(registration.fileName, "setEffects",
                       [&] { registration.driver->setEffects(pointers); })) {
            ++reached;
        }
    }
    if (reached == static_cast<int>(drivers.size())) {
        // No driver holds the replaced list, nor any parked one, any more.
        previousSpares = std::move(spares);
        spares = SpareEntries(std::move(handedOutEffects));
        noLongerHeld.swap(partlyHandedOut);
    } else {
        partlyHandedOut.push_back(std::move(handedOutEffects));
    }
    handedOutEffects = std::move(effects);
    return reached;
}

bool DeviceContext::playAtTime(double time) {
    std::lock_guard<std::mutex> guard(dispatchLock);
    bool played = false;
    for (auto& registered : drivers) {
        Registration& registration = registered.second;
        bool answer = false;
        callDriver(registration.fileName, "playEffectAtTime",
                   [&] { answer = registration.driver->playEffectAtTime(time); });
        played = played || answer;
    }
    lastTime = time;
    spares.freeSlice();
    return played;
}

void DeviceContext::setVideoLength(double length) {
    std::lock_guard<std::mutex> guard(dispatchLock);
    for (auto& registered : drivers) {
        Registration& registration = registered.second;
        callDriver(registration.fileName, "setVideoLength",
                   [&] { registration.driver->setVideoLength(length); });
    }
}

void DeviceContext::activateAll(bool on) {
    std::lock_guard<std::mutex> guard(dispatchLock);
    for (auto& registered : drivers) {
        Registration& registration = registered.second;
        callDriver(registration.fileName, "activateAllDevices",
                   [&] { registration.driver->activateAllDevices(on); });
    }
}

void DeviceContext::activateByDeviceType(unsigned int deviceType, bool on) {
    // Codes are declared as signed 32-bit numbers; the host asks with an unsigned one.
    forEachDeclaration(static_cast<std::int32_t>(deviceType), "activateDevice",
                       [&](DeviceInterface& driver) { driver.activateDevice(deviceType, on); });
}

void DeviceContext::setAutoColorMode(bool on) {
    forEachDeclaration(kLightDeviceType, "setAutoColorMode",
                       [&](DeviceInterface& driver) { driver.setAutoColorMode(on); });
}

void DeviceContext::sendColorFrame(const RegionColorMessage* regions, std::size_t count) {
    std::lock_guard<std::mutex> guard(dispatchLock);
    for (std::size_t i = 0; i < count; ++i) {
        const RegionColorMessage& region = regions[i];
        forEachDeclarationLocked(kLightDeviceType, "setColor", [&](DeviceInterface& driver) {
            driver.setColor(*region.location, region.red, region.green, region.blue);
        });
    }
    forEachDeclarationLocked(kLightDeviceType, "colorFrameDone",
                             [](DeviceInterface& driver) { driver.colorFrameDone(); });
}

}  // namespace immersa
