// The one registry of device drivers in a process: every facade holds a reference to it, the first
// facade creates it (which loads the plug-ins) and the last one destroys it (which destroys the
// drivers and unloads the plug-ins). All driver traffic of the library goes through it.
// Host -> facade -> here -> drivers.
#ifndef IMMERSA_DEVICES_DEVICECONTEXT_H
#define IMMERSA_DEVICES_DEVICECONTEXT_H

#include "RetiredEffects.h"
#include "description/EffectList.h"
#include "platform/DynamicLibrary.h"

#include <immersa/DeviceInterface.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace immersa {

// Error codes of the plug-in loading.
constexpr std::int32_t kNoDeviceError = 0;
constexpr std::int32_t kPluginListNotOpened = 1;
constexpr std::int32_t kDriverEntryMissing = 2;

// No lock anywhere: acquire and release run on the host's one thread, the fan-outs on the
// caller's thread. Only the colour fan-outs may run on the automatic-colour thread meanwhile;
// they read the registry, which changes only at creation and destruction.
class DeviceContext {
  public:
    // The shared instance, created (and the plug-ins loaded with driverFlag) when no facade holds
    // one; otherwise driverFlag is ignored. Null when it cannot be created (out of memory); every
    // acquire, null or not, is balanced by one release.
    static DeviceContext* acquire(bool driverFlag);
    // Drops one reference; the last one destroys the instance.
    static void release();

    // Destroys every driver (by ascending address), then frees the effects handed to them, then
    // unloads the plug-ins in load order.
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Used by the plug-in loader. The registry owns driver and deviceTypes from here on; a driver
    // already registered (an entry function that returns one object twice) stays registered once,
    // with its first list.
    void registerDriver(std::unique_ptr<DeviceInterface> driver,
                        std::unique_ptr<std::vector<std::int32_t>> deviceTypes);
    void keepModule(std::unique_ptr<platform::DynamicLibrary> module);
    void setErrorCode(std::int32_t code) { errorCode = code; }

    std::int32_t getErrorCode() const { return errorCode; }
    std::size_t driverCount() const { return drivers.size(); }

    // The pending error texts of the drivers, in driver order; clears each of those errors.
    std::vector<std::string> collectErrorMessages();

    // Fan-outs to the drivers, each in ascending driver address order, on the caller's thread.
    //
    // Every driver receives its own copy of the list of pointers. The registry keeps the entries
    // alive from now on; the list it handed out before, which no driver holds any more, is freed
    // a slice per playAtTime; the next read builds on what is left of it, and the next
    // setEffects frees whatever that read did not take. Returns the number of drivers reached.
    // When handing out throws (out of memory), every list some driver may hold stays alive and
    // the exception goes on.
    int setEffects(EffectList effects);
    // Frees the replaced list now.
    void freeReplacedEffects() { replacedEffects.freeAll(); }
    // The entries of the replaced list not freed yet, for the next read to reuse; on the host's
    // thread, like every load.
    EffectList* spareEntries() { return &replacedEffects.spares(); }
    // time is already a dispatch time (a tenth of a second). True if any driver answered true;
    // every driver is called. Afterwards a slice of the replaced list is freed.
    bool playAtTime(double time);
    void setVideoLength(double length);
    void activateAll(bool on);
    // Once per entry equal to deviceType in each driver's device-type list.
    void activateByDeviceType(unsigned int deviceType, bool on);
    // The light devices: once per entry 100 in each driver's list.
    void setAutoColorMode(bool on);
    void setColor(const std::string& location, int red, int green, int blue);
    void colorFrameDone();

    double getLastTime() const { return lastTime; }
    // The entries of the list the drivers hold now (empty before the first load).
    const EffectList& getHandedOutEffects() const { return handedOutEffects; }

  private:
    DeviceContext() = default;

    struct Registration {
        std::unique_ptr<DeviceInterface> driver;
        std::unique_ptr<std::vector<std::int32_t>> deviceTypes;
    };

    // Calls call(driver) once for each entry equal to deviceType in each driver's list.
    template <typename Call>
    void forEachDeclaration(std::int32_t deviceType, Call call);

    // Ordered by the driver object's address.
    std::map<DeviceInterface*, Registration> drivers;
    // Every plug-in that stayed loaded, in load order.
    std::vector<std::unique_ptr<platform::DynamicLibrary>> modules;
    std::int32_t errorCode = kNoDeviceError;
    double lastTime = 0.0;
    // The entries of the list the drivers hold now.
    EffectList handedOutEffects;
    // Lists kept because handing out a newer one failed half-way: some driver may hold them until
    // a list reaches every driver.
    std::vector<EffectList> partlyHandedOut;
    // The list the last setEffects replaced, being freed.
    RetiredEffects replacedEffects;
};

}  // namespace immersa

#endif
