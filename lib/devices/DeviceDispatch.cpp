// The traffic from the registry to the drivers once they are loaded: effect lists, the playback
// tick, the video length, the device switches and the automatic-colour messages. The library
// never decides which effects are due: each driver does, from the list and the time.
#include "DeviceContext.h"

namespace immersa {

namespace {

// Drivers that declare this code take automatic light colours.
constexpr std::int32_t kLightDeviceType = 100;

}  // namespace

template <typename Call>
void DeviceContext::forEachDeclaration(std::int32_t deviceType, Call call) {
    for (auto& [address, registration] : drivers) {
        for (std::int32_t declared : *registration.deviceTypes) {
            if (declared == deviceType) {
                call(*registration.driver);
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
    // Room to keep the new list should a driver's copy fail, made before any driver has one.
    partlyHandedOut.reserve(partlyHandedOut.size() + 2);
    int reached = 0;
    try {
        for (auto& [address, registration] : drivers) {
            registration.driver->setEffects(pointers);
            ++reached;
        }
    } catch (...) {
        // Drivers before this one hold the new list, the others the old one: both stay alive
        // until the registry goes.
        partlyHandedOut.push_back(std::move(handedOutEffects));
        partlyHandedOut.push_back(std::move(effects));
        handedOutEffects.clear();
        throw;
    }
    // Every driver now holds the new list: the entries of the one it replaced can go, but the
    // host need not wait for them.
    replacedEffects.retire(std::move(handedOutEffects));
    handedOutEffects = std::move(effects);
    partlyHandedOut.clear();
    return reached;
}

bool DeviceContext::playAtTime(double time) {
    bool played = false;
    for (auto& [address, registration] : drivers) {
        const bool answer = registration.driver->playEffectAtTime(time);
        played = played || answer;
    }
    lastTime = time;
    replacedEffects.freeSlice();
    return played;
}

void DeviceContext::setVideoLength(double length) {
    for (auto& [address, registration] : drivers) {
        registration.driver->setVideoLength(length);
    }
}

void DeviceContext::activateAll(bool on) {
    for (auto& [address, registration] : drivers) {
        registration.driver->activateAllDevices(on);
    }
}

void DeviceContext::activateByDeviceType(unsigned int deviceType, bool on) {
    // Codes are declared as signed 32-bit numbers; the host asks with an unsigned one.
    forEachDeclaration(static_cast<std::int32_t>(deviceType),
                       [&](DeviceInterface& driver) { driver.activateDevice(deviceType, on); });
}

void DeviceContext::setAutoColorMode(bool on) {
    forEachDeclaration(kLightDeviceType,
                       [&](DeviceInterface& driver) { driver.setAutoColorMode(on); });
}

void DeviceContext::setColor(const std::string& location, int red, int green, int blue) {
    forEachDeclaration(kLightDeviceType, [&](DeviceInterface& driver) {
        driver.setColor(location, red, green, blue);
    });
}

void DeviceContext::colorFrameDone() {
    forEachDeclaration(kLightDeviceType, [](DeviceInterface& driver) { driver.colorFrameDone(); });
}

}  // namespace immersa
