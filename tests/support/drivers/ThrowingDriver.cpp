// A driver that throws where a driver must not: THROW_IN_ENTRY in its entry function,
// THROW_IN_TYPES in getDeviceTypes, THROW_IN_CALLS in the calls of playback, the device switches,
// the error protocol and automatic colour (it declares 100, so it gets the colours too), and
// THROW_IN_SET_EFFECTS in every setEffects after its first, keeping that first list and reading
// all of it at every tick. The library must keep every one of these exceptions from reaching the
// host. Its journal name is "thrower"; it writes each call down before it throws.
#include "ProbeJournal.h"

#include <immersa/DeviceInterface.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

#if defined(THROW_IN_CALLS)
[[noreturn]] void fail(const char* call) {
    writeProbeJournal(std::string("thrower ") + call);
    throw std::runtime_error(std::string("thrower refuses ") + call);
}
#else
void fail(const char*) {}
#endif

class ThrowingDriver : public DeviceInterface {
  public:
    ~ThrowingDriver() override { writeProbeJournal("thrower destroyed"); }

    void setVideoLength(double) override { fail("setVideoLength"); }
#if defined(THROW_IN_SET_EFFECTS)
    // "thrower holds 1:a 2:b": the time and "tag" attribute of every entry of the kept list.
    bool playEffectAtTime(double) override {
        std::string held;
        for (const EffectEntry* effect : effects_) {
            held += " " + probeNumber(effect->time) + ":" + effect->getAttribute("tag");
        }
        writeProbeJournal("thrower holds" + held);
        return false;
    }
    void setEffects(std::vector<EffectEntry*> effects) override {
        writeProbeJournal("thrower setEffects " + std::to_string(effects.size()));
        if (taken_) {
            throw std::runtime_error("thrower keeps its first list");
        }
        effects_ = std::move(effects);
        taken_ = true;
    }
#else
    bool playEffectAtTime(double) override {
        fail("playEffectAtTime");
        return true;
    }
#endif
    void setColor(std::string, int, int, int) override {
        fail("setColor");
    }
    void colorFrameDone() override {
        fail("colorFrameDone");
    }
    void activateAllDevices(bool) override {
        fail("activateAllDevices");
    }
    void activateDevice(unsigned int, bool) override {
        fail("activateDevice");
    }
    void setAutoColorMode(bool) override {
        fail("setAutoColorMode");
    }
    bool hasError() override {
        fail("hasError");
        return false;
    }

    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        deviceTypes->push_back(100);
#if defined(THROW_IN_TYPES)
        writeProbeJournal("thrower getDeviceTypes");
        throw std::logic_error("no types today");
#endif
    }

  private:
    std::vector<EffectEntry*> effects_;
    bool taken_ = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) DeviceInterface* ctor_b_InitDeviceDriver(bool) {
#if defined(THROW_IN_ENTRY)
    writeProbeJournal("thrower entry");
    throw 42;  // not even a std::exception
#else
    return new ThrowingDriver();
#endif
}
