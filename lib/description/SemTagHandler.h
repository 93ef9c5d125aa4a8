// What the start and end tags of a Sensory Effect Metadata document mean: the root's time scale,
// a group's time and anchoring, and one effect per "Effect" start tag with attributes.
// Parser (SemReader.cpp) -> here -> the SemDocument's effect list.
#ifndef IMMERSA_DESCRIPTION_SEMTAGHANDLER_H
#define IMMERSA_DESCRIPTION_SEMTAGHANDLER_H

#include "SemAttribute.h"
#include "SemDocument.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace immersa {

// Element and attribute names are local names: the parser has taken the prefix off. The nesting
// of elements is not tracked; the group state lasts from a group's start tag to its end tag.
class SemTagHandler {
  public:
    explicit SemTagHandler(SemDocument& doc) : doc(doc) {}

    // attributes in document order, namespace declarations first as the parser presents them.
    void startTag(std::string_view elementName, const SemAttribute* attributes, std::size_t count);
    void endTag(std::string_view elementName);

  private:
    void startEffect(const SemAttribute* attributes, std::size_t count);

    SemDocument& doc;
    // The stored attributes of the effect being read, gathered so that they go into the map in
    // name order, each at the end; reused from effect to effect.
    std::vector<SemAttribute> stored;
    // The values the reader writes itself ("duration" and "fade" in seconds), which stored
    // borrows: room for every attribute of the tag is made first, so that none of them moves.
    std::vector<std::string> writtenValues;
};

}  // namespace immersa

#endif
