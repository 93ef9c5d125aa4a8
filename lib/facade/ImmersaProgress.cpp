// Where the loaded effects end, for hosts that show progress: computed from the entries the device
// registry keeps alive for the drivers, so the facade holds no list of its own.
#include <immersa/Immersa.h>

#include "analysis/AttributeNumber.h"
#include "devices/DeviceContext.h"

#include <algorithm>

double Immersa::getEffectsEndTime() {
    if (deviceContext == nullptr) {
        return 0.0;
    }
    double end = 0.0;
    deviceContext->visitHandedOutEffects([&](const immersa::EffectList& effects) {
        for (const auto& effect : effects) {
            const double duration = immersa::readAttributeNumber(effect->getAttribute("duration"));
            end = std::max(end, effect->time + std::max(duration, 0.0));
        }
    });
    return end;
}
