// The facade's loads from files: a SEM document from disk and a pre-loader file. (Downloads are
// in ImmersaDownload.cpp.) Every successful load hands the effect list to the device registry,
// which gives each driver its own copy of the pointers and keeps the entries alive.
#include <immersa/Immersa.h>

#include "SemLoadTail.h"
#include "description/PreloadReader.h"
#include "description/SemReader.h"

int Immersa::loadSEMFromDisk(const char* path) {
    return immersa::loadWithoutThrowing("loadSEMFromDisk", [&] {
        immersa::SemDocument doc;
        immersa::SparesForRead spares(deviceContext, doc);
        immersa::EffectList effects = immersa::readSemFile(doc, path);
        return immersa::finishSemLoad(deviceContext, doc, std::move(effects),
                                      {timeScale, effectsLoaded, mediaTime},
                                      [this](bool asks) { decideAutoColorAfterDiskLoad(asks); });
    });
}

int Immersa::loadWithPreLoader(const char* path) {
    return immersa::loadWithoutThrowing("loadWithPreLoader", [&] {
        immersa::PreloadDocument doc;
        immersa::handEffectsToDrivers(deviceContext, immersa::readPreloadFile(doc, path));
        timeScale = static_cast<std::uint32_t>(doc.timeScale);
        // A pre-loader file brings its own colours: automatic colour goes off, without telling
        // the light devices.
        if (colorController != nullptr) {
            tearDownAutoColor();
        }
        autoColor = false;
        mediaTime = 0.0;
        effectsLoaded = true;
        return 0;
    });
}
