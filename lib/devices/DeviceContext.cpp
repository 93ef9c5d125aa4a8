// The device registry's life: the process-wide instance, registration, destruction and the error
// protocol. The fan-outs are in DeviceDispatch.cpp.
#include "DeviceContext.h"

#include "PluginLoader.h"

#include <new>

namespace immersa {

namespace {

// One of each per loaded ImmersaLib. Plain values: facades are created and destroyed on one thread.
DeviceContext* instance = nullptr;
std::int32_t referenceCount = 0;

}  // namespace

DeviceContext* DeviceContext::acquire(bool driverFlag) {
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
    for (auto& [address, registration] : drivers) {
        registration.driver.reset();
        registration.deviceTypes.reset();
    }
    drivers.clear();
    // No driver is left that could read the entries.
    replacedEffects.freeAll();
    handedOutEffects.clear();
    partlyHandedOut.clear();
    for (auto& module : modules) {
        module.reset();
    }
    modules.clear();
}

void DeviceContext::registerDriver(std::unique_ptr<DeviceInterface> driver,
                                   std::unique_ptr<std::vector<std::int32_t>> deviceTypes) {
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
}

void DeviceContext::keepModule(std::unique_ptr<platform::DynamicLibrary> module) {
    modules.push_back(std::move(module));
}

std::vector<std::string> DeviceContext::collectErrorMessages() {
    std::vector<std::string> messages;
    for (auto& [address, registration] : drivers) {
        DeviceInterface& driver = *registration.driver;
        if (driver.hasError()) {
            messages.push_back(driver.getErrorMessage());
            driver.clearError();
        }
    }
    return messages;
}

}  // namespace immersa
