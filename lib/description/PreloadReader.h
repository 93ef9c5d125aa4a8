// Reads a pre-loader file: plain-text light colours by time, one "TICKS=COLOUR" line each, with
// "PTS=N" lines setting the ticks per second of the lines after them.
// Host -> facade (pre-loader load) -> here -> device context.
#ifndef IMMERSA_DESCRIPTION_PRELOADREADER_H
#define IMMERSA_DESCRIPTION_PRELOADREADER_H

#include "EffectList.h"
#include "PreloadDocument.h"

namespace immersa {

// Every line below yields one light effect, switched on, at every location, with the colour as
// written; the list keeps line order. A file that cannot be read (missing, a folder, unreadable)
// prints "Unable to open" with its path and yields an empty list; so does, with its own message, a
// file beyond 64 MiB or a million effects. doc.timeScale keeps the last positive "PTS" value;
// doc.effects is left empty. Never throws.
EffectList readPreloadFile(PreloadDocument& doc, const char* path);

}  // namespace immersa

#endif
