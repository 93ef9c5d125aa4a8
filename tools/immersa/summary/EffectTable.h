// The human-readable form of `immersa inspect`: a header of document facts and an aligned table
// with one row per effect.
#ifndef IMMERSA_TOOLS_EFFECTTABLE_H
#define IMMERSA_TOOLS_EFFECTTABLE_H

#include "summary/DescriptionSummary.h"

#include <ostream>
#include <string>

namespace immersa::tool {

void printEffectTable(const DescriptionSummary& summary, std::ostream& out);

// A time as the table shows it: one decimal, or "none" for an effect without a time.
std::string formatEffectTime(double seconds);

// name=value, with the value quoted (and escaped) when it is empty or holds blanks, quotes,
// backslashes or control characters, so that every pair reads back unambiguously.
std::string formatAttribute(const std::string& name, const std::string& value);

}  // namespace immersa::tool

#endif
