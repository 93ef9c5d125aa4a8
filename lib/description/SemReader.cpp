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
#include <fstream>
#include <sstream>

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

bool equals(const char* text, const char* expected) {
    return std::strcmp(text, expected) == 0;
}

Mode modeOf(const char* elementName) {
    if (equals(elementName, "SEM")) {
        return Mode::Document;
    }
    if (equals(elementName, "GroupOfEffects")) {
        return Mode::Group;
    }
    if (equals(elementName, "Effect")) {
        return Mode::Effect;
    }
    return Mode::None;
}

EffectKind kindOfType(const char* typeName) {
    struct TypeKind {
        const char* name;
        EffectKind kind;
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

TenthsOfSecond convertTime(const SemDocument& doc, const char* ticks) {
    return ticksToTenths(parseLeadingInteger(ticks), doc.timeScale);
}

void handleDocumentAttribute(SemDocument& doc, const char* name, const char* value) {
    if (equals(name, "timeScale")) {
        doc.timeScale = parseTimeScale(value);
    }
}

void handleGroupAttribute(SemDocument& doc, const char* name, const char* value) {
    if (equals(name, "anchorElement")) {
        doc.anchored = equals(value, "true");
    } else if (equals(name, "pts")) {
        doc.groupTime = convertTime(doc, value).seconds;
    }
}

void handleEffectAttribute(SemDocument& doc, const char* name, const char* value) {
    if (!doc.current) {
        doc.current = std::make_unique<EffectEntry>();
        if (doc.anchored) {
            doc.current->time = doc.groupTime;
        }
    }
    EffectEntry& effect = *doc.current;
    if (equals(name, "type")) {
        effect.kind = kindOfType(value);
    } else if (equals(name, "pts")) {
        effect.time = convertTime(doc, value).seconds;
    } else if (equals(name, "anchorElement")) {
        // an effect takes its group's anchoring, never its own
    } else if (equals(name, "duration") || equals(name, "fade")) {
        effect.setAttribute(name, convertTime(doc, value).text);
    } else {
        // "autoExtraction" counts only once "type" has made this a light effect.
        if (effect.kind == EffectKind::Light && equals(name, "autoExtraction") &&
            (equals(value, "visual") || equals(value, "both"))) {
            doc.autoColor = true;
        }
        effect.setAttribute(name, value);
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
    std::stable_sort(
        doc.effects.begin(), doc.effects.end(),
        [](const std::unique_ptr<EffectEntry>& first, const std::unique_ptr<EffectEntry>& second) {
            return effectTimeLess(first.get(), second.get());
        });
    EffectList result = std::move(doc.effects);
    doc.effects.clear();
    return result;
}

// Streams every node of an open reader through handleNode, frees the reader and reports how the
// read ended. A time scale of 0 cannot convert any time, so such a document yields nothing.
EffectList readAll(SemDocument& doc, xmlTextReaderPtr reader, const Source& source) {
    xmlTextReaderSetStructuredErrorHandler(reader, &reportLibxmlError,
                                           const_cast<Source*>(&source));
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
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        return false;
    }
    bytes = std::move(content).str();
    return true;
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
    const char* qualifiedName = asChars(xmlTextReaderConstName(reader));
    if (qualifiedName == nullptr || qualifiedName[0] == '#') {
        return;  // text, comments, CDATA and the like
    }
    const char* elementName = localPart(qualifiedName);
    const int nodeType = xmlTextReaderNodeType(reader);
    if (nodeType == XML_READER_TYPE_END_ELEMENT && equals(elementName, "GroupOfEffects")) {
        clearGroup(doc);
    }
    if (nodeType != XML_READER_TYPE_ELEMENT) {
        return;
    }

    const Mode mode = modeOf(elementName);
    // Asked before the reader moves onto the attributes, where it no longer knows.
    const bool emptyElement = xmlTextReaderIsEmptyElement(reader) == 1;
    while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
        const char* attributeName = localPart(asChars(xmlTextReaderConstName(reader)));
        const char* value = asChars(xmlTextReaderConstValue(reader));
        if (value == nullptr) {
            value = "";
        }
        if (equals(attributeName, "type")) {
            value = localPart(value);
        }
        switch (mode) {
            case Mode::Document:
                handleDocumentAttribute(doc, attributeName, value);
                break;
            case Mode::Group:
                handleGroupAttribute(doc, attributeName, value);
                break;
            case Mode::Effect:
                handleEffectAttribute(doc, attributeName, value);
                break;
            case Mode::None:
                break;
        }
    }
    if (doc.current) {
        doc.effects.push_back(std::move(doc.current));
    }
    // <GroupOfEffects .../> has no end tag: it starts and ends here, anchoring nothing after it.
    if (mode == Mode::Group && emptyElement) {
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
    return readAll(doc, reader, source);
}

EffectList readSemBuffer(SemDocument& doc, std::string buffer) {
    ensureLibxmlInitialised();
    xmlTextReaderPtr reader = openMemoryReader(buffer, nullptr);
    if (reader == nullptr) {
        std::fputs("Unable to open memory location\n", stderr);
        return sortedEffects(doc);
    }
    const Source source{"memory location", true};
    return readAll(doc, reader, source);
}

}  // namespace immersa
