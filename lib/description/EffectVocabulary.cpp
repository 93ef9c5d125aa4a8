// The vocabulary table. Names are the local names the readers compare (prefixes taken off),
// compared exactly and case-sensitively, as the readers and drivers compare them.
#include "EffectVocabulary.h"

#include <immersa/ClassificationSchemes.h>
#include <immersa/EffectEntry.h>

#include <algorithm>
#include <limits>
#include <string>

namespace immersa {

namespace {

constexpr double kNoLimit = std::numeric_limits<double>::max();

}  // namespace

const std::vector<AttributeTerm>& commonEffectAttributes() {
    static const std::vector<AttributeTerm> terms = {
        {"type", ValueForm::Text, "", 0.0, 0.0},
        {"id", ValueForm::Text, "", 0.0, 0.0},
        {"activate", ValueForm::Boolean, "", 0.0, 0.0},
        {"pts", ValueForm::Ticks, "ticks", 0.0, kNoLimit},
        {"duration", ValueForm::Ticks, "ticks", 0.0, kNoLimit},
        {"fade", ValueForm::Ticks, "ticks", 0.0, kNoLimit},
        {"location", ValueForm::Location, "", 0.0, 0.0},
        // Within the effect's own intensity-range (0 to 100, a percentage, without one).
        {"intensity-value", ValueForm::Number, "", -kNoLimit, kNoLimit},
        {"intensity-range", ValueForm::Range, "", -kNoLimit, kNoLimit},
    };
    return terms;
}

const std::vector<AttributeTerm>& typeAttributes() {
    static const std::vector<AttributeTerm> terms = {
        {"color", ValueForm::Colour, "", 0.0, 0.0},
        {"autoExtraction", ValueForm::Extraction, "", 0.0, 0.0},
        // Three flashes in any second is the most the photosensitive rule allows.
        {"frequency", ValueForm::Number, "Hz", 0.0, 3.0},
        {"sprayingType", ValueForm::Text, "", 0.0, 0.0},
        {"scent", ValueForm::Text, "", 0.0, 0.0},
    };
    return terms;
}

const std::vector<EffectType>& effectTypes() {
    static const std::vector<EffectType> types = {
        {"LightType", EffectKind::Light, {"color", "autoExtraction"}},
        {"FlashType", EffectKind::Unknown, {"color", "frequency"}},
        {"WindType", EffectKind::Wind, {}},
        {"VibrationType", EffectKind::Vibration, {}},
        {"TemperatureType", EffectKind::Temperature, {}},
        {"SprayingType", EffectKind::Spraying, {"sprayingType"}},
        {"FogType", EffectKind::Fog, {}},
        {"ScentType", EffectKind::Scent, {"scent"}},
    };
    return types;
}

const EffectType* findEffectType(std::string_view name) {
    for (const EffectType& type : effectTypes()) {
        if (type.name == name) {
            return &type;
        }
    }
    return nullptr;
}

std::int32_t kindOfEffectType(std::string_view name) {
    const EffectType* type = findEffectType(name);
    return type == nullptr ? EffectKind::Unknown : type->kind;
}

const AttributeTerm* findEffectAttribute(const EffectType& type, std::string_view name) {
    for (const AttributeTerm& term : commonEffectAttributes()) {
        if (term.name == name) {
            return &term;
        }
    }
    if (std::find(type.ownAttributes.begin(), type.ownAttributes.end(), name) ==
        type.ownAttributes.end()) {
        return nullptr;
    }
    for (const AttributeTerm& term : typeAttributes()) {
        if (term.name == name) {
            return &term;
        }
    }
    return nullptr;
}

const std::vector<std::string_view>& documentAttributes() {
    static const std::vector<std::string_view> names = {"timeScale"};
    return names;
}

const std::vector<std::string_view>& groupAttributes() {
    static const std::vector<std::string_view> names = {"pts", "anchorElement", "id"};
    return names;
}

const std::vector<LocationAxis>& locationAxes() {
    // The positions of the shared location constants, without their leading colon.
    using CS = ClassificationSchemes;
    const auto part = [](const std::string& term) { return std::string_view(term).substr(1); };
    static const std::vector<LocationAxis> axes = {
        {"left-right",
         {part(CS::left), part(CS::centerLeft), part(CS::center), part(CS::centerRight),
          part(CS::right), part(CS::anyPosition)}},
        {"vertical", {part(CS::bottom), part(CS::middle), part(CS::top), part(CS::anyPosition)}},
        {"front-back", {part(CS::back), part(CS::midway), part(CS::front), part(CS::anyPosition)}},
    };
    return axes;
}

namespace {

// Levenshtein distance, with a swap of two neighbours counting as one edit.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view nearestName(std::string_view name, const std::vector<std::string_view>& known) {
    std::string lowerName(name);
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(), lowered);
    std::string_view best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    for (std::string_view candidate : known) {
        std::string lowerCandidate(candidate);
        std::transform(lowerCandidate.begin(), lowerCandidate.end(), lowerCandidate.begin(),
                       lowered);
        // A difference of case alone is the nearest of all.
        const std::size_t distance = editDistance(lowerName, lowerCandidate) * 2 +
                                     (lowerName == lowerCandidate && name != candidate ? 1 : 0);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    // Up to a third of the name's letters mistyped, and at least one kept.
    const std::size_t allowed = std::max<std::size_t>(2, name.size() / 3) * 2;
    return bestDistance <= allowed && bestDistance / 2 < name.size() ? best : std::string_view();
}

}  // namespace immersa
