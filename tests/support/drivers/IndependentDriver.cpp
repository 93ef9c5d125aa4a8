// A driver written from the published description of the driver interface alone, without the
// project's header: its own declaration of the class (the virtual operations in their fixed slot
// order with their parameter and result types) and of the effect record. If the library and this
// declaration disagree on the binary contract, its journal shows it.
#include "ProbeJournal.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

struct Effect {
    std::map<std::string, std::string> attributes;
    std::int32_t kind;
    double time;
    double lastPlayed;
};

const char* kindName(std::int32_t kind) {
    static const char* const names[] = {"Unknown", "Vibration", "Spraying", "Temperature",
                                        "Wind",    "Scent",     "Light",    "Fog"};
    return kind >= 0 && kind <= 7 ? names[kind] : "Unknown";
}

class Driver {
  public:
    virtual ~Driver() = default;                                              // 0
    virtual void setVideoLength(double) {}                                    // 1
    virtual double spareQuery() { return -1.0; }                              // 2
    virtual bool playEffect(Effect) { return false; }                         // 3
    virtual bool playEffectAtTime(double) { return false; }                   // 4
    virtual void setColor(std::string, int, int, int) {}                      // 5
    virtual void colorFrameDone() {}                                          // 6
    virtual void activateAllDevices(bool) {}                                  // 7
    virtual void activateDevice(unsigned int, bool) {}                        // 8
    virtual void setAutoColorMode(bool) {}                                    // 9
    virtual std::string getErrorMessage() { return "NYI"; }                   // 10
    virtual bool hasError() { return false; }                                 // 11
    virtual void clearError() {}                                              // 12
    virtual void spareNotify(std::int32_t) {}                                 // 13
    virtual void setEffects(std::vector<Effect*>) {}                          // 14
    virtual void getDeviceTypes(std::vector<std::int32_t>*&) {}               // 15
    virtual std::vector<std::int32_t> spareList(std::int32_t) { return {}; }  // 16
};

class IndependentDriver : public Driver {
  public:
    ~IndependentDriver() override { log("destroyed"); }

    void setVideoLength(double length) override {
        log("setVideoLength " + probeNumber(length));
        if (length < 0) {
            error_ = "independent cannot play a video of " + probeNumber(length) + " s";
        }
    }

    bool playEffectAtTime(double time) override {
        bool played = false;
        std::string playedTimes;
        for (Effect* effect : effects_) {
            if (effect->lastPlayed > time) {
                effect->lastPlayed = -1.0;
            }
            if (effect->lastPlayed < 0 && effect->time >= 0 && effect->time <= time) {
                effect->lastPlayed = time;
                played = playEffect(*effect) || played;
                playedTimes += " " + probeNumber(effect->time) + ":" + kindName(effect->kind);
            }
        }
        log("playEffectAtTime " + probeNumber(time) + (played ? " played" + playedTimes : ""));
        return played;
    }

    bool playEffect(Effect effect) override {
        // the copy must carry the whole attribute map
        return !effect.attributes.empty() || effect.kind >= 0;
    }

    void activateAllDevices(bool on) override { log("activateAllDevices " + std::to_string(on)); }
    void activateDevice(unsigned int deviceType, bool on) override {
        log("activateDevice " + std::to_string(deviceType) + " " + std::to_string(on));
    }
    void setAutoColorMode(bool on) override { log("setAutoColorMode " + std::to_string(on)); }
    void setColor(std::string location, int red, int green, int blue) override {
        log("setColor " + location + " " + std::to_string(red) + " " + std::to_string(green) + " " +
            std::to_string(blue));
    }
    void colorFrameDone() override { log("colorFrameDone"); }
    std::string getErrorMessage() override { return error_; }
    bool hasError() override { return !error_.empty(); }
    void clearError() override { error_.clear(); }

    void setEffects(std::vector<Effect*> effects) override {
        effects_ = std::move(effects);
        std::string times;
        for (const Effect* effect : effects_) {
            times += " " + probeNumber(effect->time);
        }
        log("setEffects " + std::to_string(effects_.size()) + times);
    }

    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        deviceTypes->push_back(100);
        deviceTypes->push_back(200);
        deviceTypes->push_back(200);
        log("getDeviceTypes");
    }

  private:
    void log(const std::string& event) { writeProbeJournal("independent#1 " + event); }

    std::vector<Effect*> effects_;
    std::string error_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) Driver* ctor_b_InitDeviceDriver(bool driverFlag) {
    writeProbeJournal(std::string("independent#1 created driverFlag=") + (driverFlag ? "1" : "0"));
    return new IndependentDriver();
}
