// A driver that breaks the rule on replaced lists: it keeps the list before its current one and
// reads all of it at every tick, as a driver thread that was not stopped in setEffects would.
// Its journal name is "lingerer".
#include "ProbeJournal.h"

#include <immersa/DeviceInterface.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class LingeringDriver : public DeviceInterface {
  public:
    bool playEffectAtTime(double) override {
        double sum = 0.0;
        for (const EffectEntry* effect : previous_) {
            sum += effect->time;
        }
        writeProbeJournal("lingerer read " + probeNumber(sum));
        return false;
    }
    void setEffects(std::vector<EffectEntry*> effects) override {
        previous_ = std::move(current_);
        current_ = std::move(effects);
    }
    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        deviceTypes->push_back(4);
    }

  private:
    std::vector<EffectEntry*> current_;
    std::vector<EffectEntry*> previous_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) DeviceInterface* ctor_b_InitDeviceDriver(bool) {
    return new LingeringDriver();
}
