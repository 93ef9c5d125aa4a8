// The device registry's life: the process-wide instance, registration, destruction, the error
// protocol and the hand-over of spare entries. The fan-outs are in DeviceDispatch.cpp.
#include "DeviceContext.h"

#include "DriverCall.h"
#include "PluginLoader.h"

#include <new>
#include <utility>

namespace immersa {

namespace {

// One of each per loaded ImmersaLib, guarded by lifetimeLock: facades may be created and
// destroyed on any thread.
std::mutex lifetimeLock;
DeviceContext* instance = nullptr;
std::int32_t referenceCount = 0;

}  // namespace

DeviceContext* DeviceContext::acquire(bool driverFlag) {
    std::lock_guard<std::mutex> guard(lifetimeLock);
    ++referenceCount;
    if (instance == nullptr) {
        instance = new (std::nothrow) DeviceContext();
        if (instance != nullptr) {
            loadPlugins(*instance, driverFlag);
        }
    }
    return instance;
}

void DeviceContext::release() {
    std::lock_guard<std::mutex> guard(lifetimeLock);
    if (referenceCount > 0) {
        --referenceCount;
    }
    if (referenceCount == 0 && instance != nullptr) {
        DeviceContext* last = instance;
        instance = nullptr;
        delete last;
    }
}

DeviceContext::~DeviceContext() {
    for (auto& registered : drivers) {
        Registration& registration = registered.second;
        registration.driver.reset();
        registration.deviceTypes.reset();
    }
    drivers.clear();
    // No driver is left that could read the entries.
    spares.freeAll();
    handedOutEffects.clear();
    partlyHandedOut.clear();
    for (auto& module : modules) {
        module.reset();
    }
    modules.clear();
}

void DeviceContext::registerDriver(std::unique_ptr<DeviceInterface> driver,
                                   std::unique_ptr<std::vector<std::int32_t>> deviceTypes,
                                   const std::string& fileName) {
    if (!deviceTypes) {
        deviceTypes = std::make_unique<std::vector<std::int32_t>>();
    }
    DeviceInterface* address = driver.get();
    if (drivers.count(address) != 0) {
        driver.release();  // the registered one is this very object
        return;
    }
    Registration& registration = drivers[address];
    registration.driver = std::move(driver);
    registration.deviceTypes = std::move(deviceTypes);
    registration.fileName = fileName;
}

void DeviceContext::keepModule(std::unique_ptr<platform::DynamicLibrary> module) {
    modules.push_back(std::move(module));
}

std::vector<std::string> DeviceContext::collectErrorMessages() {
    std::vector<std::string> messages;
    std::lock_guard<std::mutex> guard(dispatchLock);
    for (auto& registered : drivers) {
        Registration& registration = registered.second;
        DeviceInterface& driver = *registration.driver;
        callDriver(registration.fileName, "hasError", [&] {
            if (driver.hasError()) {
                messages.push_back(driver.getErrorMessage());
                driver.clearError();
            }
        });
    }
    return messages;
}

SpareEntries DeviceContext::takeSpares() {
    std::lock_guard<std::mutex> guard(dispatchLock);
    return std::move(spares);
}

void DeviceContext::returnSpares(SpareEntries leftOver) noexcept {
    std::lock_guard<std::mutex> guard(dispatchLock);
    if (spares.empty()) {
        spares = std::move(leftOver);
    }
    // otherwise leftOver is freed when this returns, after the lock
}

void DeviceContext::freeSpares() {
    SpareEntries freed;
    std::lock_guard<std::mutex> guard(dispatchLock);
    freed = std::move(spares);
}

double DeviceContext::getLastTime() const {
    std::lock_guard<std::mutex> guard(dispatchLock);
    return lastTime;
}

}  // namespace immersa
