// The facade's load of a description from a web server: fetched directly or picked from the
// server's folder listing, over HTTP or HTTPS, then read from memory.
#include <immersa/Immersa.h>

#include "SemLoadTail.h"
#include "description/SemReader.h"
#include "transport/DescriptionDownload.h"

int Immersa::loadSEMHTTP(const char* url, const char* data, bool listMode) {
    return immersa::loadWithoutThrowing("loadSEMHTTP", [&] {
        const std::string base = url != nullptr ? url : "";
        const std::string name = data != nullptr ? data : "";
        immersa::SemDocument doc;
        immersa::EffectList effects;
        {
            immersa::DescriptionDownload download(base, name);
            std::string text = immersa::fetchDescription(download, listMode, name);
            if (!text.empty()) {
                // taken for the read only, not for the download's wait
                immersa::SparesForRead spares(deviceContext, doc);
                effects = immersa::readSemBuffer(doc, std::move(text));
            }
        }
        // Unlike a disk load, an HTTP load keeps the colour controller and only tells the light
        // devices when its document does not ask for automatic colour.
        return immersa::finishSemLoad(deviceContext, doc, std::move(effects),
                                      {timeScale, effectsLoaded, mediaTime},
                                      [this](bool asks) { decideAutoColorAfterHttpLoad(asks); });
    });
}
