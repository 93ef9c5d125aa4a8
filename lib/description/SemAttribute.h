// One attribute of a start tag as the SEM reader passes it on: its local name and its value, both
// borrowed for the call. The parser hands these to the tag handler, the tag handler to the spare
// entries it builds effects in.
#ifndef IMMERSA_DESCRIPTION_SEMATTRIBUTE_H
#define IMMERSA_DESCRIPTION_SEMATTRIBUTE_H

#include <string_view>

namespace immersa {

struct SemAttribute {
    std::string_view name;
    std::string_view value;
};

}  // namespace immersa

#endif
