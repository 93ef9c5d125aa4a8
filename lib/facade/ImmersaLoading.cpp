// The facade's loads from files: a SEM document from disk and a pre-loader file. (Downloads are
// in ImmersaDownload.cpp.) Every successful load hands the effect list to the device registry,
// which gives each driver its own copy of the pointers and keeps the entries alive.
#include <immersa/Immersa.h>

#include "description/PreloadReader.h"
#include "description/SemReader.h"
#include "devices/DeviceContext.h"

namespace {

// Without a registry nobody holds the effects: they are freed here.
void handToDrivers(immersa::DeviceContext* context, immersa::EffectList effects) {
    if (context != nullptr) {
        context->setEffects(std::move(effects));
    }
}

}  // namespace

int Immersa::loadSEMFromDisk(const char* path) {
    immersa::SemDocument doc;
    immersa::EffectList effects = immersa::readSemFile(doc, path);
    if (effects.empty()) {
        timeScale = 0;
        return 1;
    }
    // The common tail of every successful SEM load.
    handToDrivers(deviceContext, std::move(effects));
    timeScale = static_cast<std::uint32_t>(doc.timeScale);
    decideAutoColorAfterDiskLoad(doc.autoColor);
    effectsLoaded = true;
    mediaTime = 0.0;
    return 0;
}

int Immersa::loadWithPreLoader(const char* path) {
    immersa::PreloadDocument doc;
    handToDrivers(deviceContext, immersa::readPreloadFile(doc, path));
    timeScale = static_cast<std::uint32_t>(doc.timeScale);
    // A pre-loader file brings its own colours: automatic colour goes off, without telling the
    // light devices.
    if (colorController != nullptr) {
        tearDownAutoColor();
    }
    autoColor = false;
    mediaTime = 0.0;
    effectsLoaded = true;
    return 0;
}
