// A test driver built on the shared header, compiled into several plug-ins that differ only in the
// settings below: its name in the journal, the device types it declares, and how it reports an
// error. It writes every call to the probe journal and plays an effect once when its time has
// come, reading every entry of its list at every tick (so a freed entry cannot go unnoticed).
// An effect with a "probe-error" attribute makes it report that text as an error.
//
// PROBE_NAME         "alpha"
// PROBE_TYPES        100, 200, 200
// PROBE_NYI_ERRORS   defined: reports errors without overriding getErrorMessage ("NYI")
// PROBE_NULL_ENTRY   defined: the entry function creates nothing
#include "ProbeJournal.h"

#include <immersa/DeviceInterface.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kName = PROBE_NAME;
int createdCount = 0;

class ProbeDriver : public DeviceInterface {
  public:
    explicit ProbeDriver(bool driverFlag)
        : instance_(kName + "#" + std::to_string(++createdCount)) {
        log("created driverFlag=" + std::to_string(driverFlag ? 1 : 0));
    }
    ~ProbeDriver() override { log("destroyed"); }

    void setVideoLength(double length) override {
        log("setVideoLength " + probeNumber(length));
        // A negative length is this driver's way of being asked for an error.
        if (length < 0) {
            pendingError_ = instance_ + " cannot play a video of " + probeNumber(length) + " s";
        }
    }

    bool playEffectAtTime(double time) override {
        bool played = false;
        std::string playedTimes;
        for (EffectEntry* effect : effects_) {
            // read every entry at every tick
            if (effect->lastPlayed > time) {
                effect->lastPlayed = -1.0;
            }
            if (effect->lastPlayed < 0 && effect->time >= 0 && effect->time <= time) {
                effect->lastPlayed = time;
                played = true;
                playedTimes += " " + probeNumber(effect->time) + ":" + effectKindName(effect->kind);
                // an effect can ask this driver to fail it
                const std::string refusal = effect->getAttribute("probe-error");
                if (!refusal.empty()) {
                    pendingError_ = instance_ + " " + refusal;
                }
            }
        }
        log("playEffectAtTime " + probeNumber(time) + (played ? " played" + playedTimes : ""));
        return played;
    }

    void setColor(std::string location, int red, int green, int blue) override {
        log("setColor " + location + " " + std::to_string(red) + " " + std::to_string(green) + " " +
            std::to_string(blue));
    }
    void colorFrameDone() override { log("colorFrameDone"); }
    void activateAllDevices(bool on) override { log("activateAllDevices " + std::to_string(on)); }
    void activateDevice(unsigned int deviceType, bool on) override {
        log("activateDevice " + std::to_string(deviceType) + " " + std::to_string(on));
    }
    void setAutoColorMode(bool on) override { log("setAutoColorMode " + std::to_string(on)); }

#ifndef PROBE_NYI_ERRORS
    std::string getErrorMessage() override {
        return pendingError_;
    }
#endif
    bool hasError() override {
        return !pendingError_.empty();
    }
    void clearError() override {
        pendingError_.clear();
    }

    void setEffects(std::vector<EffectEntry*> effects) override {
        effects_ = std::move(effects);
        std::string times;
        for (const EffectEntry* effect : effects_) {
            times += " " + probeNumber(effect->time);
        }
        log("setEffects " + std::to_string(effects_.size()) + times);
    }

    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        for (std::int32_t type : {PROBE_TYPES}) {
            deviceTypes->push_back(type);
        }
        log("getDeviceTypes");
    }

  private:
    // Every call comes here: the plain counter makes two calls at once a data race that
    // ThreadSanitizer reports, journal or not.
    void log(const std::string& event) const {
        ++calls_;
        writeProbeJournal(instance_ + " " + event);
    }

    std::string instance_;
    std::vector<EffectEntry*> effects_;
    std::string pendingError_;
    mutable long calls_ = 0;
};

// Written when the library unloads this plug-in, after it destroyed the drivers.
__attribute__((destructor)) void reportUnload() {
    writeProbeJournal(kName + " unloaded");
}

}  // namespace

IMMERSA_DRIVER_EXPORT DeviceInterface* ctor_b_InitDeviceDriver(bool driverFlag) {
#ifdef PROBE_NULL_ENTRY
    (void)driverFlag;
    writeProbeJournal(kName + " entry returned nothing");
    return nullptr;
#else
    return new ProbeDriver(driverFlag);
#endif
}
