// Reads a pre-loader file: plain-text light colours by time, one "TICKS=COLOUR" line each, with
// "PTS=N" lines setting the ticks per second of the lines after them.
// Host -> facade (pre-loader load) -> here -> device context.
#ifndef IMMERSA_DESCRIPTION_PRELOADREADER_H
#define IMMERSA_DESCRIPTION_PRELOADREADER_H

#include "EffectList.h"
#include "PreloadDocument.h"

#include <cstddef>
#include <string_view>

namespace immersa {

// Every line below yields one light effect, switched on, at every location, with the colour as
// written; the list keeps line order. A file that cannot be read (missing, a folder, unreadable)
// prints "Unable to open" with its path and yields an empty list; so does, with its own message, a
// file beyond 64 MiB or a million effects. doc.timeScale keeps the last positive "PTS" value;
// doc.effects is left empty. Never throws.
EffectList readPreloadFile(PreloadDocument& doc, const char* path);

// The longest line the format allows; a longer one ends the reading.
constexpr std::size_t kPreloadMaxLineLength = 1023;

// A line's key and value, split at its first "=" with nothing trimmed ("PTS", "25"; "250",
// "#FF0000"). False for a line without "=", which the reader ignores.
bool splitPreloadLine(std::string_view line, std::string_view& key, std::string_view& value);

}  // namespace immersa

#endif
