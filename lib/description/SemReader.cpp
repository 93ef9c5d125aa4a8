// SEM reader on libxml2's streaming reader: one node at a time, no tree.
// Only the root "SEM", "GroupOfEffects" and "Effect" elements and their attributes matter; the
// nesting of elements is not tracked, the group state lasts from a group's start to its end tag.
#include "SemReader.h"

#include "LibxmlInit.h"
#include "TickTime.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace immersa {

namespace {

// What the attributes of an element mean, chosen by the element's local name.
enum class Mode { None, Document, Group, Effect };

const char* asChars(const xmlChar* text) {
    return reinterpret_cast<const char*>(text);
}

// The text after the first colon of a prefixed name ("sedl:Effect" -> "Effect"), else the name.
const char* localPart(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon == nullptr ? name : colon + 1;
}

// The local part of the name of the node or attribute the reader stands on: the text after the
// first colon of its qualified name. libxml2 has already split a name with a declared prefix at
// that colon; a name without one (an undeclared prefix, say) is split here. Asking for the parts
// spares libxml2 assembling the qualified name for every attribute.
const char* localNameAtReader(xmlTextReaderPtr reader) {
    const char* name = asChars(xmlTextReaderConstLocalName(reader));
    if (name == nullptr || xmlTextReaderConstPrefix(reader) != nullptr) {
        return name;
    }
    return localPart(name);
}

bool equals(const char* text, const char* expected) {
    return std::strcmp(text, expected) == 0;
}

Mode modeOf(const char* elementName) {
    switch (elementName[0]) {
        case 'S':
            return equals(elementName, "SEM") ? Mode::Document : Mode::None;
        case 'G':
            return equals(elementName, "GroupOfEffects") ? Mode::Group : Mode::None;
        case 'E':
            return equals(elementName, "Effect") ? Mode::Effect : Mode::None;
        default:
            return Mode::None;
    }
}

std::int32_t kindOfType(const char* typeName) {
    struct TypeKind {
        const char* name;
        std::int32_t kind;
    };
    static const TypeKind kTypes[] = {
        {"WindType", EffectKind::Wind},
        {"VibrationType", EffectKind::Vibration},
        {"LightType", EffectKind::Light},
        {"SprayingType", EffectKind::Spraying},
        {"TemperatureType", EffectKind::Temperature},
        {"FogType", EffectKind::Fog},
        {"ScentType", EffectKind::Scent},
    };
    for (const TypeKind& entry : kTypes) {
        if (equals(typeName, entry.name)) {
            return entry.kind;
        }
    }
    return EffectKind::Unknown;
}

// The attribute names the reader acts on; every other name is just stored (in effects).
enum class Name { Other, Type, Pts, AnchorElement, Duration, Fade, TimeScale, AutoExtraction };

// Seven names out of many, looked up once per attribute: a switch on the first letter leaves at
// most two comparisons.
Name nameOf(const char* name) {
    switch (name[0]) {
        case 't':
            return equals(name, "type")        ? Name::Type
                   : equals(name, "timeScale") ? Name::TimeScale
                                               : Name::Other;
        case 'p':
            return equals(name, "pts") ? Name::Pts : Name::Other;
        case 'a':
            return equals(name, "anchorElement")    ? Name::AnchorElement
                   : equals(name, "autoExtraction") ? Name::AutoExtraction
                                                    : Name::Other;
        case 'd':
            return equals(name, "duration") ? Name::Duration : Name::Other;
        case 'f':
            return equals(name, "fade") ? Name::Fade : Name::Other;
        default:
            return Name::Other;
    }
}

void handleDocumentAttribute(SemDocument& doc, Name known, const char* value) {
    if (known == Name::TimeScale) {
        doc.timeScale = parseTimeScale(value);
    }
}

void handleGroupAttribute(SemDocument& doc, Name known, const char* value) {
    if (known == Name::AnchorElement) {
        doc.anchored = equals(value, "true");
    } else if (known == Name::Pts) {
        doc.groupTime = ticksToSeconds(parseLeadingInteger(value), doc.timeScale);
    }
}

void handleEffectAttribute(SemDocument& doc, Name known, const char* name, const char* value) {
    if (!doc.current) {
        doc.current = std::make_unique<EffectEntry>();
        if (doc.anchored) {
            doc.current->time = doc.groupTime;
        }
    }
    EffectEntry& effect = *doc.current;
    switch (known) {
        case Name::Type:
            effect.kind = kindOfType(value);
            break;
        case Name::Pts:
            effect.time = ticksToSeconds(parseLeadingInteger(value), doc.timeScale);
            break;
        case Name::AnchorElement:
            break;  // an effect takes its group's anchoring, never its own
        case Name::Duration:
        case Name::Fade:
            effect.setAttribute(name,
                                ticksToTenths(parseLeadingInteger(value), doc.timeScale).text);
            break;
        case Name::AutoExtraction:
            // counts only once "type" has made this a light effect
            if (effect.kind == EffectKind::Light &&
                (equals(value, "visual") || equals(value, "both"))) {
                doc.autoColor = true;
            }
            effect.setAttribute(name, value);
            break;
        case Name::TimeScale:
        case Name::Other:
            effect.setAttribute(name, value);
            break;
    }
}

void clearGroup(SemDocument& doc) {
    doc.groupTime = 0.0;
    doc.anchored = false;
}

// Where a read comes from, for the messages.
struct Source {
    const char* name;  // the path, or "memory location"
    bool fromMemory;
};

// libxml2 says why a document is broken; one line per error names the place. Warnings (a relative
// namespace URI, say) change nothing about the result and are left out.
template <typename ErrorPointer>
void reportLibxmlError(void* context, ErrorPointer error) {
    if (error == nullptr || error->level < XML_ERR_ERROR) {
        return;
    }
    const Source& source = *static_cast<const Source*>(context);
    std::string message = error->message == nullptr ? "unknown error" : error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    std::fprintf(stderr, "%s:%d: %s\n", source.name, error->line, message.c_str());
}

EffectList sortedEffects(SemDocument& doc) {
    const auto timeLess = [](const std::unique_ptr<EffectEntry>& first,
                             const std::unique_ptr<EffectEntry>& second) {
        return effectTimeLess(first.get(), second.get());
    };
    // Documents usually list their effects in time order already.
    if (!std::is_sorted(doc.effects.begin(), doc.effects.end(), timeLess)) {
        std::stable_sort(doc.effects.begin(), doc.effects.end(), timeLess);
    }
    EffectList result = std::move(doc.effects);
    doc.effects.clear();
    return result;
}

// Streams every node of an open reader through handleNode, frees the reader and reports how the
// read ended. A time scale of 0 cannot convert any time, so such a document yields nothing.
EffectList readAll(SemDocument& doc, xmlTextReaderPtr reader, const Source& source,
                   std::size_t sizeHint) {
    xmlTextReaderSetStructuredErrorHandler(reader, &reportLibxmlError,
                                           const_cast<Source*>(&source));
    // Growing the list by doubling frees ever larger blocks, and each such free makes the heap
    // sweep all the small blocks libxml2 has just released. Few effects take under 128 bytes.
    doc.effects.reserve(doc.effects.size() + sizeHint / 128);
    int status;
    bool timeScaleRejected = false;
    while ((status = xmlTextReaderRead(reader)) == 1) {
        handleNode(doc, reader);
        if (doc.timeScale == 0) {
            timeScaleRejected = true;
            break;
        }
    }
    xmlFreeTextReader(reader);
    doc.current.reset();

    if (timeScaleRejected) {
        std::fprintf(stderr, "%s : timeScale must be a non-zero whole number of ticks per second\n",
                     source.name);
        doc.effects.clear();
        return {};
    }
    if (status != 0) {
        if (source.fromMemory) {
            std::fputs("failed to parse file from memory\n", stderr);
        } else {
            std::fprintf(stderr, "%s : failed to parse\n", source.name);
        }
    }
    return sortedEffects(doc);
}

bool readWholeFile(const char* path, std::string& bytes) {
    // A folder opens as a stream too, and reports a size it does not have.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    try {
        const auto size = std::filesystem::is_regular_file(path, error)
                              ? std::filesystem::file_size(path, error)
                              : std::uintmax_t{0};
        if (!error && size > 0 && size <= static_cast<std::uintmax_t>(INT_MAX)) {
            bytes.reserve(static_cast<std::size_t>(size));
        }
        // Read to the end rather than to the size: a file may grow or shrink meanwhile, and pipes
        // have no size.
        char buffer[65536];
        while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
            bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
            if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
                return false;  // more than libxml2 can take in one piece
            }
        }
    } catch (const std::exception&) {
        return false;  // out of memory
    }
    return !file.bad();
}

// libxml2 takes the size as an int; a larger document cannot be handed over at all.
xmlTextReaderPtr openMemoryReader(const std::string& bytes, const char* url) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    return xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), url, nullptr, 0);
}

}  // namespace

void handleNode(SemDocument& doc, _xmlTextReader* reader) {
    // Only start and end tags act; text, comments, CDATA and the like pass by.
    const int nodeType = xmlTextReaderNodeType(reader);
    if (nodeType != XML_READER_TYPE_ELEMENT && nodeType != XML_READER_TYPE_END_ELEMENT) {
        return;
    }
    const char* elementName = localNameAtReader(reader);
    if (elementName == nullptr) {
        return;
    }
    if (nodeType == XML_READER_TYPE_END_ELEMENT) {
        if (equals(elementName, "GroupOfEffects")) {
            clearGroup(doc);
        }
        return;
    }

    const Mode mode = modeOf(elementName);
    // Asked before the reader moves onto the attributes, where it no longer knows.
    const bool emptyElement = mode == Mode::Group && xmlTextReaderIsEmptyElement(reader) == 1;
    while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
        if (mode == Mode::None) {
            continue;
        }
        const char* attributeName = localNameAtReader(reader);
        const char* value = asChars(xmlTextReaderConstValue(reader));
        if (attributeName == nullptr) {
            continue;
        }
        if (value == nullptr) {
            value = "";
        }
        const Name known = nameOf(attributeName);
        if (known == Name::Type) {
            value = localPart(value);
        }
        switch (mode) {
            case Mode::Document:
                handleDocumentAttribute(doc, known, value);
                break;
            case Mode::Group:
                handleGroupAttribute(doc, known, value);
                break;
            case Mode::Effect:
                handleEffectAttribute(doc, known, attributeName, value);
                break;
            case Mode::None:
                break;
        }
    }
    if (doc.current) {
        doc.effects.push_back(std::move(doc.current));
    }
    // <GroupOfEffects .../> has no end tag: it starts and ends here, anchoring nothing after it.
    if (emptyElement) {
        clearGroup(doc);
    }
}

bool effectTimeLess(const EffectEntry* first, const EffectEntry* second) {
    return first->time < second->time;
}

EffectList readSemFile(SemDocument& doc, const char* path) {
    ensureLibxmlInitialised();
    // The file is read whole and parsed from memory: libxml2's file reader pushes larger pieces and
    // drops the effects parsed in the last piece when a document is cut off, while the memory
    // reader delivers every effect completed before the cut.
    std::string bytes;
    xmlTextReaderPtr reader = nullptr;
    if (path != nullptr && readWholeFile(path, bytes)) {
        reader = openMemoryReader(bytes, path);
    }
    if (reader == nullptr) {
        std::fprintf(stderr, "Unable to open %s\n", path == nullptr ? "(no path)" : path);
        return sortedEffects(doc);
    }
    const Source source{path, false};
    return readAll(doc, reader, source, bytes.size());
}

EffectList readSemBuffer(SemDocument& doc, std::string buffer) {
    ensureLibxmlInitialised();
    xmlTextReaderPtr reader = openMemoryReader(buffer, nullptr);
    if (reader == nullptr) {
        std::fputs("Unable to open memory location\n", stderr);
        return sortedEffects(doc);
    }
    const Source source{"memory location", true};
    return readAll(doc, reader, source, buffer.size());
}

}  // namespace immersa
