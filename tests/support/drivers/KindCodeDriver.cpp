// A driver written against the driver contract, where an effect's kind is a 32-bit signed integer:
// it compares kind with plain numbers and assigns one, as a driver written without the library's
// named codes does. That it compiles at all is half the check; its journal ("kinds ...") is the
// other half.
#include "ProbeJournal.h"

#include <immersa/DeviceInterface.h>

#include <string>
#include <vector>

namespace {

class KindCodeDriver : public DeviceInterface {
  public:
    void setEffects(std::vector<EffectEntry*> effects) override { effects_ = std::move(effects); }

    bool playEffectAtTime(double time) override {
        bool played = false;
        for (EffectEntry* effect : effects_) {
            if (effect->time != time) {
                continue;
            }
            if (effect->kind == 4) {
                // a wind shown as a light: the copy is handed on as kind 6
                EffectEntry asLight = *effect;
                asLight.kind = 6;
                played = playEffect(asLight) || played;
            } else if (effect->kind != 0 && effect->kind < 8) {
                played = playEffect(*effect) || played;
            }
        }
        return played;
    }

    bool playEffect(EffectEntry effect) override {
        const bool named = effect.kind == EffectKind::Light;
        writeProbeJournal("kinds play " + std::to_string(effect.kind) + " " +
                          effectKindName(effect.kind) + (named ? " (a light)" : ""));
        return true;
    }

  private:
    std::vector<EffectEntry*> effects_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) DeviceInterface* ctor_b_InitDeviceDriver(bool) {
    return new KindCodeDriver();
}
