// The vocabulary of effect descriptions in one table: the effect types and their kinds, the
// attributes each type reads with their forms, units and ranges, and the location terms. The SEM
// reader takes the kinds from it, the description checker everything, the authoring guide is
// written from it.
#ifndef IMMERSA_DESCRIPTION_EFFECTVOCABULARY_H
#define IMMERSA_DESCRIPTION_EFFECTVOCABULARY_H

#include <cstdint>
#include <string_view>
#include <vector>

namespace immersa {

// What an attribute's text must look like.
enum class ValueForm {
    Text,       // anything
    Boolean,    // "true" or "false"
    Ticks,      // a whole number of ticks of the document's time scale
    Number,     // a decimal number
    Range,      // two decimal numbers, minimum and maximum ("0 100")
    Colour,     // "#RRGGBB"
    Location,   // a location term
    Extraction  // "visual", "audio" or "both"
};

struct AttributeTerm {
    std::string_view name;
    ValueForm form;
    // The unit of a number ("ticks", "Hz", "percent"), empty for other forms.
    std::string_view unit;
    // Numbers must lie in [minimum, maximum]; ticks and numbers are never negative here.
    double minimum;
    double maximum;
};

struct EffectType {
    std::string_view name;  // the local part of xsi:type: "WindType"
    std::int32_t kind;      // its EffectKind; Unknown for a type that only has a name
    // The attributes this type reads beyond the ones every effect reads.
    std::vector<std::string_view> ownAttributes;
};

// The attributes every effect reads (id, activate, pts, duration, fade, location, intensity).
const std::vector<AttributeTerm>& commonEffectAttributes();
// The attributes some type reads, each once (color, frequency, scent, ...).
const std::vector<AttributeTerm>& typeAttributes();
// Every known effect type, in the order of the guide.
const std::vector<EffectType>& effectTypes();

// The type of that local name ("WindType"), or null.
const EffectType* findEffectType(std::string_view name);
// The kind the reader gives an effect of type name: Unknown for every name without one.
std::int32_t kindOfEffectType(std::string_view name);
// The attribute of that name an effect of type reads (a common one or its own), or null.
const AttributeTerm* findEffectAttribute(const EffectType& type, std::string_view name);

// The attributes of the root element ("timeScale") and of a group ("pts", "anchorElement").
const std::vector<std::string_view>& documentAttributes();
const std::vector<std::string_view>& groupAttributes();

// The three parts of a location term after its namespace, each one of these positions or "*".
struct LocationAxis {
    std::string_view name;  // "left-right"
    std::vector<std::string_view> positions;
};
const std::vector<LocationAxis>& locationAxes();

// The known name nearest to name by edit distance, when close enough to be a slip of the keys
// ("intensity_value" gives "intensity-value"); empty otherwise.
std::string_view nearestName(std::string_view name, const std::vector<std::string_view>& known);

}  // namespace immersa

#endif
