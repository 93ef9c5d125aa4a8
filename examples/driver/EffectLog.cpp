// The smallest device driver: prints the effects it receives and each one when it is due,
// declares its device types, takes automatic light colours and reports one kind of error.
#include <immersa/DeviceInterface.h>
#include <immersa/EffectEntry.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// 100 subscribes a driver to automatic colour; 400 is this driver's own code, for activateDevice.
constexpr std::int32_t kTakesAutomaticColour = 100;
constexpr std::int32_t kEffectLog = 400;

class EffectLog : public DeviceInterface {
  public:
    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        if (deviceTypes != nullptr) {  // the library's list: append, never replace it
            deviceTypes->push_back(kTakesAutomaticColour);
            deviceTypes->push_back(kEffectLog);
        }
    }

    // The entries are the library's, shared with every driver: keep the pointers, never free them.
    void setEffects(std::vector<EffectEntry*> effects) override {
        effects_ = std::move(effects);
        std::printf("effectlog: %zu effects\n", effects_.size());
    }

    // The host thread, ten times a second; time is already rounded to a tenth.
    bool playEffectAtTime(double time) override {
        bool played = false;
        for (EffectEntry* effect : effects_) {
            if (!on_ || std::fabs(effect->time - time) > 0.05) {
                continue;
            }
            std::printf("effectlog: %.1f s %s %s\n", time, effectKindName(effect->kind),
                        effect->getAttribute("activate").c_str());
            const bool gauge =
                effect->kind == EffectKind::Wind || effect->kind == EffectKind::Vibration;
            if (gauge && effect->getAttribute("activate") == "true" &&
                effect->getAttribute("intensity-value").empty()) {
                char text[64];
                std::snprintf(text, sizeof text, "effectlog: no intensity at %.1f s", time);
                error_ = text;
            }
            played = true;
        }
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
    std::vector<EffectEntry*> effects_;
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
