// What a read of a Sensory Effect Metadata document shows to someone who looks closer than the
// effect list: every start tag with its line and its attributes as written, and the reasons a
// document could not be read. The description checker watches a read through it.
#ifndef IMMERSA_DESCRIPTION_SEMREADOBSERVER_H
#define IMMERSA_DESCRIPTION_SEMREADOBSERVER_H

#include "SemAttribute.h"

#include <immersa/EffectEntry.h>

#include <cstddef>
#include <string_view>

namespace immersa {

class SemReadObserver {
  public:
    virtual ~SemReadObserver() = default;

    // A start tag on line (the line of its "<"), tagText its text as the parser holds it (from
    // "<" on, so that the lines of its attributes can be told): attributes in document order, the
    // first declarations of them namespace declarations; effect is the entry the tag made, null
    // when it made none. Called after the reader has taken the tag in.
    virtual void startTag(int line, std::string_view tagText, std::string_view element,
                          const SemAttribute* attributes, std::size_t declarations,
                          std::size_t count, const EffectEntry* effect) = 0;
    // A reason the document or a part of it could not be read, in place of the line the reader
    // writes to standard error without an observer. line is 0 when no line applies.
    virtual void problem(int line, std::string_view message) = 0;
    // The read is over: parsed is false when the document broke off before its end.
    virtual void finished(bool parsed) = 0;
};

}  // namespace immersa

#endif
