// One sensory effect as every description reader produces it and every device driver receives it.
// Shared by the library and the plug-ins: everything here is inline, so a plug-in compiles it in
// without linking ImmersaLib.
#ifndef IMMERSA_EFFECTENTRY_H
#define IMMERSA_EFFECTENTRY_H

#include <cstdint>
#include <map>
#include <string>

// The codes of EffectEntry::kind, which the driver contract declares as a 32-bit signed integer.
// They cross the driver interface, so the numbers never change. Plain constants in a namespace of
// their own: a driver compares and assigns them, or plain numbers, without casts
// (entry.kind == EffectKind::Wind, entry.kind == 4, entry.kind = 6).
namespace EffectKind {
enum : std::int32_t {
    Unknown = 0,
    Vibration = 1,
    Spraying = 2,
    Temperature = 3,
    Wind = 4,
    Scent = 5,
    Light = 6,
    Fog = 7,
};
}  // namespace EffectKind

// The English name of a kind ("Wind"), or "Unknown" for any code outside 0..7.
inline const char* effectKindName(std::int32_t kind) {
    switch (kind) {
        case EffectKind::Vibration:
            return "Vibration";
        case EffectKind::Spraying:
            return "Spraying";
        case EffectKind::Temperature:
            return "Temperature";
        case EffectKind::Wind:
            return "Wind";
        case EffectKind::Scent:
            return "Scent";
        case EffectKind::Light:
            return "Light";
        case EffectKind::Fog:
            return "Fog";
        default:
            return "Unknown";
    }
}

// The attribute in which the reader keeps the type name of an effect of kind Unknown.
constexpr const char* kEffectTypeAttribute = "effect-type";

// A plain value: copying an entry copies its whole attribute map. Drivers receive lists of
// pointers to entries that all drivers share, and single entries by value.
class EffectEntry {
  public:
    // Attribute local names to their values, ordered byte-wise by name. "duration" and "fade"
    // hold seconds with one decimal ("2.5"); "effect-type" (kEffectTypeAttribute), only on an
    // effect of kind Unknown, holds the local name of its type ("FlashType"); every other value
    // is the description's own text.
    std::map<std::string, std::string> attributes;
    // An EffectKind code.
    std::int32_t kind = EffectKind::Unknown;
    // Presentation time in seconds, a multiple of 0.1; -1.0 when the description gave none.
    double time = -1.0;
    // The media time at which a driver last handed this effect to its device; -1.0 until then.
    // Only drivers read and write it, and the drivers share it through the shared entries.
    double lastPlayed = -1.0;

    // An absent attribute reads as empty text, exactly like a present one with an empty value.
    std::string getAttribute(std::string name) const {
        auto found = attributes.find(name);
        return found == attributes.end() ? std::string() : found->second;
    }

    // Inserts the pair, or replaces the value of an attribute already present.
    void setAttribute(std::string name, std::string value) {
        attributes.insert_or_assign(std::move(name), std::move(value));
    }
};

#endif
