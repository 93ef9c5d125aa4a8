// The meaning of SEM start and end tags. Only "SEM", "GroupOfEffects" and "Effect" matter; the
// attributes of any other element change nothing.
#include "SemTagHandler.h"

#include "EffectVocabulary.h"
#include "TickTime.h"

#include <utility>

namespace immersa {

namespace {

// What the attributes of an element mean, chosen by the element's local name.
enum class Mode { None, Document, Group, Effect };

Mode modeOf(std::string_view elementName) {
    if (elementName == "Effect") {
        return Mode::Effect;
    }
    if (elementName == "GroupOfEffects") {
        return Mode::Group;
    }
    return elementName == "SEM" ? Mode::Document : Mode::None;
}

// The text after the first colon ("sev:LightType" -> "LightType"), else the whole text.
std::string_view localPart(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The attribute names the reader acts on; every other name is just stored (in effects).
enum class Name { Other, Type, Pts, AnchorElement, Duration, Fade, TimeScale, AutoExtraction };

// Seven names out of many, looked up once per attribute: a switch on the first letter leaves at
// most two comparisons.
Name nameOf(std::string_view name) {
    if (name.empty()) {
        return Name::Other;
    }
    switch (name[0]) {
        case 't':
            return name == "type"        ? Name::Type
                   : name == "timeScale" ? Name::TimeScale
                                         : Name::Other;
        case 'p':
            return name == "pts" ? Name::Pts : Name::Other;
        case 'a':
            return name == "anchorElement"    ? Name::AnchorElement
                   : name == "autoExtraction" ? Name::AutoExtraction
                                              : Name::Other;
        case 'd':
            return name == "duration" ? Name::Duration : Name::Other;
        case 'f':
            return name == "fade" ? Name::Fade : Name::Other;
        default:
            return Name::Other;
    }
}

void clearGroup(SemDocument& doc) {
    doc.groupTime = 0.0;
    doc.anchored = false;
}

}  // namespace

void SemTagHandler::startTag(std::string_view elementName, const SemAttribute* attributes,
                             std::size_t count) {
    switch (modeOf(elementName)) {
        case Mode::Document:
            for (std::size_t i = 0; i < count; ++i) {
                if (nameOf(attributes[i].name) == Name::TimeScale) {
                    doc.timeScale = parseTimeScale(attributes[i].value);
                }
            }
            break;
        case Mode::Group:
            for (std::size_t i = 0; i < count; ++i) {
                const Name known = nameOf(attributes[i].name);
                if (known == Name::AnchorElement) {
                    doc.anchored = attributes[i].value == "true";
                } else if (known == Name::Pts) {
                    doc.groupTime =
                        ticksToSeconds(parseLeadingInteger(attributes[i].value), doc.timeScale);
                }
            }
            break;
        case Mode::Effect:
            if (count > 0) {
                startEffect(attributes, count);
            }
            break;
        case Mode::None:
            break;
    }
}

void SemTagHandler::startEffect(const SemAttribute* attributes, std::size_t count) {
    std::int32_t kind = EffectKind::Unknown;
    std::string_view typeName;
    double time = doc.anchored ? doc.groupTime : -1.0;
    stored.clear();
    writtenValues.clear();
    writtenValues.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = attributes[i].name;
        const std::string_view value = attributes[i].value;
        switch (nameOf(name)) {
            case Name::Type:
                typeName = localPart(value);
                kind = kindOfEffectType(typeName);
                break;
            case Name::Pts:
                time = ticksToSeconds(parseLeadingInteger(value), doc.timeScale);
                break;
            case Name::AnchorElement:
                break;  // an effect takes its group's anchoring, never its own
            case Name::Duration:
            case Name::Fade:
                writtenValues.push_back(
                    ticksToTenths(parseLeadingInteger(value), doc.timeScale).text);
                stored.push_back({name, writtenValues.back()});
                break;
            case Name::AutoExtraction:
                // counts only once "type" has made this a light effect
                if (kind == EffectKind::Light && (value == "visual" || value == "both")) {
                    doc.autoColor = true;
                }
                stored.push_back({name, value});
                break;
            case Name::TimeScale:
            case Name::Other:
                stored.push_back({name, value});
                break;
        }
    }
    // A type without a kind of its own (FlashType, a vendor's type) is still told apart by its
    // name; pushed last, it wins over an attribute of the document that has the same name.
    if (kind == EffectKind::Unknown && !typeName.empty()) {
        stored.push_back({kEffectTypeAttribute, typeName});
    }
    // In name order, a later attribute of the same name winning, each pair goes in at the end of
    // the map without a search.
    // (An insertion sort: stable, and a handful of attributes need no temporary buffer.)
    for (std::size_t i = 1; i < stored.size(); ++i) {
        for (std::size_t j = i; j > 0 && stored[j].name < stored[j - 1].name; --j) {
            std::swap(stored[j], stored[j - 1]);
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (i + 1 < stored.size() && stored[i + 1].name == stored[i].name) {
            continue;
        }
        stored[kept++] = stored[i];
    }
    doc.current = doc.spares.make(stored.data(), kept);
    doc.current->kind = kind;
    doc.current->time = time;
    doc.effects.push_back(std::move(doc.current));
}

void SemTagHandler::endTag(std::string_view elementName) {
    if (elementName == "GroupOfEffects") {
        clearGroup(doc);
    }
}

}  // namespace immersa
