// The end every load of a description shares: the effects go to the drivers, and a SEM load sets
// the facade's time scale, automatic colour, loaded flag and clock. Used by the loads from disk
// and from web servers and by the debug facade's download self-test.
#ifndef IMMERSA_FACADE_SEMLOADTAIL_H
#define IMMERSA_FACADE_SEMLOADTAIL_H

#include "description/SemDocument.h"
#include "devices/DeviceContext.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <utility>

namespace immersa {

// Hands the effects to every driver. Without a registry nobody holds them and they are freed here.
inline void handEffectsToDrivers(DeviceContext* context, EffectList effects) {
    if (context != nullptr) {
        context->setEffects(std::move(effects));
    }
}

// The registry's spare entries, moved into doc for one read; what the read did not use goes
// back to the registry when this goes, whether the load ended well or threw. Without a registry
// the read allocates every entry.
class SparesForRead {
  public:
    SparesForRead(DeviceContext* context, SemDocument& doc) : context(context), doc(doc) {
        if (context != nullptr) {
            doc.spares = context->takeSpares();
        }
    }
    ~SparesForRead() {
        if (context != nullptr) {
            context->returnSpares(std::move(doc.spares));
        }
    }
    SparesForRead(const SparesForRead&) = delete;
    SparesForRead& operator=(const SparesForRead&) = delete;

  private:
    DeviceContext* context;
    SemDocument& doc;
};

// The facade fields a SEM load sets, borrowed from the facade for the call.
struct SemLoadFields {
    std::uint32_t& timeScale;
    bool& effectsLoaded;
    double& mediaTime;
};

// Ends a SEM load: 1 with the time scale cleared when nothing was read (the drivers keep what
// they had); otherwise the effects go to the drivers, the time scale is taken, decideAutoColor
// runs with the document's request (it leaves autoColor equal to it), and the facade counts as
// loaded with its clock at 0: 0. A driver that throws while taking the list is named on standard
// error and keeps what it holds; the load still counts, since every other driver has the list.
template <typename DecideAutoColor>
int finishSemLoad(DeviceContext* context, const SemDocument& doc, EffectList effects,
                  SemLoadFields fields, DecideAutoColor decideAutoColor) {
    if (effects.empty()) {
        fields.timeScale = 0;
        return 1;
    }
    handEffectsToDrivers(context, std::move(effects));
    fields.timeScale = static_cast<std::uint32_t>(doc.timeScale);
    decideAutoColor(doc.autoColor);
    fields.effectsLoaded = true;
    fields.mediaTime = 0.0;
    return 0;
}

// Runs a load so that nothing it throws crosses the exported interface: out of memory, or any
// other exception, is a failed load (1) with one line on standard error naming the operation.
template <typename Load>
int loadWithoutThrowing(const char* operation, Load load) {
    try {
        return load();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", operation, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: failed\n", operation);
    }
    return 1;
}

}  // namespace immersa

#endif
