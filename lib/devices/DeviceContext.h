// The one registry of device drivers in a process: every facade holds a reference to it, the first
// facade creates it (which loads the plug-ins) and the last one destroys it (which destroys the
// drivers and unloads the plug-ins). All driver traffic of the library goes through it.
// Host -> facade -> here -> drivers.
#ifndef IMMERSA_DEVICES_DEVICECONTEXT_H
#define IMMERSA_DEVICES_DEVICECONTEXT_H

#include "description/EffectList.h"
#include "description/SpareEntries.h"
#include "platform/DynamicLibrary.h"

#include <immersa/DeviceInterface.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace immersa {

// Error codes of the plug-in loading.
constexpr std::int32_t kNoDeviceError = 0;
constexpr std::int32_t kPluginListNotOpened = 1;
constexpr std::int32_t kDriverEntryMissing = 2;

// Threads and locks. Facades may live on different threads (each used from one thread at a
// time), and each facade's automatic-colour thread sends colours too, so:
// - acquire and release take one process-wide lifetime lock; the plug-ins are loaded, and the
//   drivers destroyed and the plug-ins unloaded, while it is held.
// - every fan-out, and every look at the effect lists and the spare entries, holds the
//   registry's dispatch lock for its whole run: a driver gets its calls one at a time, whichever
//   facade or thread they come from. No driver call may wait for a thread that calls the
//   registry (drivers never call the library), and the library never waits for a thread while
//   holding the lock. Whole lists are freed after it is released; a tick frees one slice of the
//   spares under it.
// - What a driver throws is stopped at that driver: it is reported on standard error under its
//   plug-in's file name and the fan-out goes on with the next driver.
// One region's colour in a frame of automatic colour.
struct RegionColorMessage {
    const std::string* location;
    int red;
    int green;
    int blue;
};

class DeviceContext {
  public:
    // The shared instance, created (and the plug-ins loaded with driverFlag) when no facade holds
    // one; otherwise driverFlag is ignored. Null when it cannot be created (out of memory); every
    // acquire, null or not, is balanced by one release. Any thread.
    static DeviceContext* acquire(bool driverFlag);
    // Drops one reference; the last one destroys the instance. Any thread.
    static void release();

    // Destroys every driver (by ascending address), then frees the effects handed to them, then
    // unloads the plug-ins in load order.
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Used by the plug-in loader while the registry is being created. The registry owns driver
    // and deviceTypes from here on; fileName (the plug-in's, as "plugins.csv" names it) names the
    // driver in reports. A driver already registered (an entry function that returns one object
    // twice) stays registered once, with its first list.
    void registerDriver(std::unique_ptr<DeviceInterface> driver,
                        std::unique_ptr<std::vector<std::int32_t>> deviceTypes,
                        const std::string& fileName);
    void keepModule(std::unique_ptr<platform::DynamicLibrary> module);
    void setErrorCode(std::int32_t code) { errorCode = code; }

    // Set only while the registry is created, so read without a lock.
    std::int32_t getErrorCode() const { return errorCode; }
    std::size_t driverCount() const { return drivers.size(); }

    // The pending error texts of the drivers, in driver order; clears each of those errors.
    std::vector<std::string> collectErrorMessages();

    // Fan-outs to the drivers, each in ascending driver address order, on the caller's thread.
    //
    // Every driver receives its own copy of the list of pointers and the registry keeps the
    // entries alive. Once every driver took the new list, the list it replaced becomes the spare
    // entries (what a read left of the previous spares is freed). When a driver throws, the
    // drivers after it still get the new list; that driver may hold the old list or the new one,
    // so the old list is parked, never spare, until a later list reaches every driver. Returns
    // the number of drivers that took the list. Throws only when the list of pointers cannot be
    // made (out of memory), before any driver was called.
    int setEffects(EffectList effects);
    // time is already a dispatch time (a tenth of a second). True if any driver answered true;
    // every driver is called. Afterwards a slice of the spare entries is freed.
    bool playAtTime(double time);
    void setVideoLength(double length);
    void activateAll(bool on);
    // Once per entry equal to deviceType in each driver's device-type list.
    void activateByDeviceType(unsigned int deviceType, bool on);
    // The light devices: once per entry 100 in each driver's list.
    void setAutoColorMode(bool on);
    // One frame of automatic colour: each region's colour to the light devices, region by
    // region, then colorFrameDone, all in one hold of the dispatch lock, so that the frames of
    // two facades never mix at a driver.
    void sendColorFrame(const RegionColorMessage* regions, std::size_t count);

    // The spare entries, moved out for one read: a second read meanwhile gets none.
    SpareEntries takeSpares();
    // Gives back what a read left of the spares it took. When the registry has spares again by
    // then (a load finished meanwhile), the ones given back are freed instead.
    void returnSpares(SpareEntries leftOver) noexcept;
    // Frees the spare entries now.
    void freeSpares();

    double getLastTime() const;
    // Calls visit(list) with the entries of the list the drivers hold now (empty before the first
    // load), under the dispatch lock.
    template <typename Visit>
    void visitHandedOutEffects(Visit visit) const {
        std::lock_guard<std::mutex> guard(dispatchLock);
        visit(static_cast<const EffectList&>(handedOutEffects));
    }

  private:
    DeviceContext() = default;

    struct Registration {
        std::unique_ptr<DeviceInterface> driver;
        std::unique_ptr<std::vector<std::int32_t>> deviceTypes;
        std::string fileName;
    };

    // Calls call(registration) once for each entry equal to deviceType in each driver's list.
    template <typename Call>
    void forEachDeclaration(std::int32_t deviceType, const char* operation, Call call);
    // The same, for a caller that holds the dispatch lock.
    template <typename Call>
    void forEachDeclarationLocked(std::int32_t deviceType, const char* operation, Call call);

    // Held by every fan-out and every look at the lists below.
    mutable std::mutex dispatchLock;
    // Ordered by the driver object's address; fixed once the plug-ins are loaded.
    std::map<DeviceInterface*, Registration> drivers;
    // Every plug-in that stayed loaded, in load order.
    std::vector<std::unique_ptr<platform::DynamicLibrary>> modules;
    std::int32_t errorCode = kNoDeviceError;
    double lastTime = 0.0;
    // The entries of the list the drivers hold now.
    EffectList handedOutEffects;
    // Lists kept because a driver threw while taking a newer one: it may hold them until a list
    // reaches every driver. A driver that throws at every load keeps them all alive until then.
    std::vector<EffectList> partlyHandedOut;
    // Entries no driver holds, for the next read; freed a slice per playback tick meanwhile.
    SpareEntries spares;
};

}  // namespace immersa

#endif
