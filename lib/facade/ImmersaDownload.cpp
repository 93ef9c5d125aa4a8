// The facade's load of a description from a web server: fetched directly or picked from the
// server's folder listing, over HTTP or HTTPS, then read from memory.
#include <immersa/Immersa.h>

#include "description/SemReader.h"
#include "devices/DeviceContext.h"
#include "transport/DescriptionDownload.h"

int Immersa::loadSEMHTTP(const char* url, const char* data, bool listMode) {
    const std::string base = url != nullptr ? url : "";
    const std::string name = data != nullptr ? data : "";
    immersa::SemDocument doc;
    immersa::EffectList effects;
    {
        immersa::DescriptionDownload download(base, name);
        std::string text = immersa::fetchDescription(download, listMode, name);
        if (!text.empty()) {
            effects = immersa::readSemBuffer(doc, std::move(text));
        }
    }
    if (effects.empty()) {
        timeScale = 0;
        return 1;
    }
    // The common tail of every successful SEM load.
    if (deviceContext != nullptr) {
        deviceContext->setEffects(std::move(effects));
    }
    timeScale = static_cast<std::uint32_t>(doc.timeScale);
    // Unlike a disk load, an HTTP load keeps the colour controller and only tells the light
    // devices when its document does not ask for automatic colour.
    decideAutoColorAfterHttpLoad(doc.autoColor);
    effectsLoaded = true;
    mediaTime = 0.0;
    return 0;
}
