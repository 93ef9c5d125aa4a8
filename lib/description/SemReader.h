// Reads a Sensory Effect Metadata (SEM) document into a time-sorted list of effects.
// Host -> facade -> here (from disk, or from memory after a download) -> device context.
#ifndef IMMERSA_DESCRIPTION_SEMREADER_H
#define IMMERSA_DESCRIPTION_SEMREADER_H

#include "EffectList.h"
#include "SemDocument.h"

#include <string>

namespace immersa {

// Reads the file at path into doc and returns its effects sorted by time (untimed ones first).
// Problems are written to standard error; every effect whose start tag was complete before a
// parse error is still returned, and an empty list is the caller's sign that nothing usable was
// read. A time scale that is not positive rejects the document. Never throws.
// doc.timeScale and doc.autoColor keep what the document said; doc.effects is left empty.
EffectList readSemFile(SemDocument& doc, const char* path);

// The same for a whole document held in memory; its size, not a terminating zero, bounds it.
EffectList readSemBuffer(SemDocument& doc, std::string buffer);

// The sort order of a read: ascending time.
bool effectTimeLess(const EffectEntry* first, const EffectEntry* second);

}  // namespace immersa

#endif
