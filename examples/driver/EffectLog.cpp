// The smallest device driver: prints the effects it receives and each one when it is due (once,
// however often a paused player repeats a time; after a seek, what is in force at the new time),
// declares its device types, takes automatic light colours and reports one kind of error.
#include <immersa/DeviceInterface.h>
#include <immersa/EffectEntry.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// 100 subscribes a driver to automatic colour; 400 is this driver's own code, for activateDevice.
constexpr std::int32_t kTakesAutomaticColour = 100;
constexpr std::int32_t kEffectLog = 400;
// Times come in tenths of a second; half a tenth absorbs their rounding.
constexpr double kTick = 0.1;
constexpr double kHalfTick = 0.05;

// The "duration" attribute in seconds ("2.5"), read the same whatever the process locale; 0 when
// there is none.
double durationOf(const EffectEntry& effect) {
    const std::string text = effect.getAttribute("duration");
    double seconds = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds;
}

class EffectLog : public DeviceInterface {
  public:
    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        if (deviceTypes != nullptr) {  // the library's list: append, never replace it
            deviceTypes->push_back(kTakesAutomaticColour);
            deviceTypes->push_back(kEffectLog);
        }
    }

    // The entries are the library's, shared with every driver: keep the pointers, never free them.
    // The previous list is not read any more once this returns.
    void setEffects(std::vector<EffectEntry*> effects) override {
        effects_ = std::move(effects);
        havePlayed_ = false;
        std::printf("effectlog: %zu effects\n", effects_.size());
    }

    // The host thread, ten times a second; time is already rounded to a tenth. Media time is no
    // steady stream: a paused player repeats the same time, a seek jumps forward or back. The
    // driver remembers the last time itself (the entries' lastPlayed belongs to whichever driver
    // of the room marks effects with it, glowpane for one): moving on by at most a tick plays the
    // effects due since then, once; the first time and any jump play what is in force at the new
    // time instead.
    bool playEffectAtTime(double time) override {
        const bool movesOn =
            havePlayed_ && time >= lastTime_ - kHalfTick && time <= lastTime_ + kTick + kHalfTick;
        bool played = false;
        if (movesOn) {
            for (EffectEntry* effect : effects_) {
                if (effect->time > lastTime_ + kHalfTick && effect->time <= time + kHalfTick) {
                    played = play(*effect, time) || played;
                }
            }
        } else {
            for (EffectEntry* effect : inForceAt(time)) {
                played = play(*effect, time) || played;
            }
        }
        lastTime_ = time;
        havePlayed_ = true;
        return played;
    }

    void activateAllDevices(bool on) override { on_ = on; }
    void activateDevice(unsigned int deviceType, bool on) override {
        if (deviceType == kEffectLog) {
            on_ = on;
        }
    }

    // The library collects one pending error at a time: hasError, getErrorMessage, clearError.
    bool hasError() override { return !error_.empty(); }
    std::string getErrorMessage() override { return error_; }
    void clearError() override { error_.clear(); }

    // Automatic colour. setColor and colorFrameDone may come on the library's colour thread while
    // the host thread plays, so the colours of a frame are guarded.
    void setAutoColorMode(bool on) override {
        std::printf("effectlog: automatic colour %s\n", on ? "on" : "off");
    }
    void setColor(std::string location, int red, int green, int blue) override {
        std::lock_guard<std::mutex> lock(colourMutex_);
        // "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:back" is shown as "left:*:back"
        frame_ += " " + location.substr(location.rfind("NS:") + 3) + "=" + std::to_string(red) +
                  "," + std::to_string(green) + "," + std::to_string(blue);
    }
    void colorFrameDone() override {
        std::lock_guard<std::mutex> lock(colourMutex_);
        std::printf("effectlog: frame%s\n", frame_.c_str());
        frame_.clear();
    }

  private:
    // Prints the effect, marked with its own time when that lies before now; notes a wind or
    // vibration that is switched on without an intensity.
    bool play(EffectEntry& effect, double now) {
        if (!on_) {
            return false;
        }
        char since[32] = "";
        if (effect.time < now - kHalfTick) {
            std::snprintf(since, sizeof since, " (since %.1f s)", effect.time);
        }
        std::printf("effectlog: %.1f s %s %s%s\n", now, effectKindName(effect.kind),
                    effect.getAttribute("activate").c_str(), since);
        const bool gauge = effect.kind == EffectKind::Wind || effect.kind == EffectKind::Vibration;
        if (gauge && effect.getAttribute("activate") == "true" &&
            effect.getAttribute("intensity-value").empty()) {
            char text[64];
            std::snprintf(text, sizeof text, "effectlog: no intensity at %.1f s", now);
            error_ = text;
        }
        return true;
    }

    // The latest effect of each kind and location at or before time that has not ended by then
    // (an effect without a duration lasts until the next one).
    std::vector<EffectEntry*> inForceAt(double time) const {
        std::map<std::string, EffectEntry*> latest;
        for (EffectEntry* effect : effects_) {
            const double duration = durationOf(*effect);
            const bool started = effect->time >= 0.0 && effect->time <= time + kHalfTick;
            const std::string key =
                std::string(effectKindName(effect->kind)) + " " + effect->getAttribute("location");
            if (started) {
                latest[key] = effect;
            }
            if (started && duration > 0.0 && effect->time + duration <= time + kHalfTick) {
                latest.erase(key);
            }
        }
        std::vector<EffectEntry*> inForce;  // in the list's order, which is time order
        for (EffectEntry* effect : effects_) {
            const auto found = latest.find(std::string(effectKindName(effect->kind)) + " " +
                                           effect->getAttribute("location"));
            if (found != latest.end() && found->second == effect) {
                inForce.push_back(effect);
            }
        }
        return inForce;
    }

    std::vector<EffectEntry*> effects_;
    double lastTime_ = 0.0;
    bool havePlayed_ = false;
    bool on_ = true;
    std::string error_;
    std::mutex colourMutex_;
    std::string frame_;
};

}  // namespace

// The entry function the library calls, once per enabled line of "plugins.csv". Nothing may
// throw across it: no object means nothing is registered.
extern "C" __attribute__((visibility("default"))) DeviceInterface* ctor_b_InitDeviceDriver(bool) {
    try {
        return new EffectLog;
    } catch (...) {
        return nullptr;
    }
}
