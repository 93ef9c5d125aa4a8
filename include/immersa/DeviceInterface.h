// The driver class shared by ImmersaLib and every device-driver plug-in, and the plug-in entry
// functions. A binary contract: the library and plug-ins are built separately, so the order of the
// virtual operations, their parameter and result types and who releases what never change.
// Everything here is inline, so a plug-in compiles it in without linking ImmersaLib.
#ifndef IMMERSA_DEVICEINTERFACE_H
#define IMMERSA_DEVICEINTERFACE_H

#include <immersa/EffectEntry.h>

#include <cstdint>
#include <string>
#include <vector>

// A plug-in derives its driver from this class (single inheritance, no virtual operations of its
// own in front of these) and overrides what its device needs. The library owns each driver from
// the moment its entry function returns it and deletes it through this class before unloading the
// plug-in. Arguments passed by value are built by the caller and released by the callee; library
// and plug-ins share one C++ runtime and heap, so either side may release what the other made.
//
// Threads: the calls may come from several threads (facades on different threads, their
// automatic-colour threads), but never two at once: the library holds one lock around each call
// to the drivers. A driver's own threads are the driver's to guard against its calls.
//
// Exceptions: a driver should let none out. The library stops each one at the driver that threw
// it, reports it on standard error under the plug-in's file name ("ImmersaLib: driver
// glowpane.so: activateAllDevices failed: <reason>; carrying on") and goes on with the next
// driver.
// From the entry function or getDeviceTypes it leaves the driver out.
class DeviceInterface {
  public:
    DeviceInterface() = default;
    // Releases everything the driver owns. The library frees the device-type list itself.
    virtual ~DeviceInterface() = default;

    // The length of the video, in seconds.
    virtual void setVideoLength(double length) { (void)length; }

    // Not called by the library; keeps the slot order.
    virtual double spareQuery() { return -1.0; }

    // Plays one effect, a full copy. Not called by the library: a driver's own playEffectAtTime
    // may use it to hand on a due effect.
    virtual bool playEffect(EffectEntry effect) {
        (void)effect;
        return false;
    }

    // The playback tick, at a time already rounded to a tenth of a second. The driver decides
    // itself which of the effects it received through setEffects are due, and returns true when
    // it played something at this call.
    virtual bool playEffectAtTime(double time) {
        (void)time;
        return false;
    }

    // One region's colour (automatic colour, drivers that declared 100): a location term of the
    // MPEG-V location scheme and a red, green and blue value.
    virtual void setColor(std::string location, int red, int green, int blue) {
        (void)location;
        (void)red;
        (void)green;
        (void)blue;
    }

    // After the last setColor of one video frame.
    virtual void colorFrameDone() {}

    virtual void activateAllDevices(bool on) { (void)on; }

    // Reaches the driver once for every entry of its device-type list equal to deviceType.
    virtual void activateDevice(unsigned int deviceType, bool on) {
        (void)deviceType;
        (void)on;
    }

    // Automatic colour switched on or off (drivers that declared 100).
    virtual void setAutoColorMode(bool on) { (void)on; }

    // The error protocol: the library asks hasError, reads getErrorMessage only when it said
    // true, and calls clearError right after. A driver keeps at most one pending error.
    virtual std::string getErrorMessage() { return "NYI"; }
    virtual bool hasError() { return false; }
    virtual void clearError() {}

    // Not called by the library; keeps the slot order.
    virtual void spareNotify(std::int32_t value) { (void)value; }

    // Replaces the driver's effect list. The entries stay valid while the driver holds them and
    // are shared by every driver (so is their lastPlayed mark); the driver never frees them. Once
    // this returns, the old pointers must not be read, by the driver's own threads either: those
    // entries are freed or rebuilt into the effects of a later load (an ImmersaLib built with
    // AddressSanitizer poisons them meanwhile). A driver that throws here keeps whichever list it
    // holds (the library keeps that alive); the other drivers still get the new list and the
    // load counts as done.
    virtual void setEffects(std::vector<EffectEntry*> effects) { (void)effects; }

    // Called once, right after the entry function: the driver appends its device-type codes to the
    // library's list. 100 subscribes it to automatic colour; the others only match activateDevice.
    // The list stays the library's whatever the driver does with the pointer: pointed at a list of
    // the driver's own, that list's codes are copied (and it stays the driver's to free); set to
    // null, the driver declares no type.
    virtual void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) { (void)deviceTypes; }

    // Not called by the library; keeps the slot order.
    virtual std::vector<std::int32_t> spareList(std::int32_t value) {
        (void)value;
        return {};
    }
};

// The entry functions a plug-in exports under these plain names (extern "C"). The library resolves
// and calls only ctor_b_InitDeviceDriver, once per enabled line of "plugins.csv", with the
// driverFlag of the facade that created the device registry. No object means nothing is
// registered.
extern "C" {
using DeviceDriverEntry = DeviceInterface* (*)(bool driverFlag);
// ctor_a_InitDeviceDriver: a driver that already holds an effect list; the first value is unused.
using DeviceDriverWithEffectsEntry = DeviceInterface* (*)(std::int32_t unused,
                                                          std::vector<EffectEntry*> effects);
}

// Declares a plug-in's entry function with C linkage as one of the plug-in's exports (and, with the
// plug-in built with hidden visibility, the only ones).
#if defined(_WIN32)
#define IMMERSA_DRIVER_EXPORT extern "C" __declspec(dllexport)
#else
#define IMMERSA_DRIVER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The exported names, for dlsym and GetProcAddress.
#define IMMERSA_DRIVER_ENTRY_NAME "ctor_b_InitDeviceDriver"
#define IMMERSA_DRIVER_ENTRY_ALIAS_NAME "ctor_c_InitDeviceDriver"
#define IMMERSA_DRIVER_WITH_EFFECTS_ENTRY_NAME "ctor_a_InitDeviceDriver"

#endif
