// SEM reader on libxml2's SAX2 interface: a push parser fed in pieces straight from the file or
// the buffer, start and end tags handed to the SemTagHandler, no tree for the document.
// Attribute values have their entities resolved, and entity contents, IDs and the depth limit go
// through libxml2's own code.
#include "SemReader.h"

#include "LibxmlInit.h"
#include "SemTagHandler.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace immersa {

namespace {

// Pieces of this size go to the push parser: large enough to keep its per-call cost small, small
// enough to stay in the cache.
constexpr std::size_t kPieceSize = 64 * 1024;
// Up to the root element's start tag (declaration, DTD, comments) a document goes in small
// pieces: there the size of the pieces decides which errors libxml2 reports
// (conversion errors of a declared encoding, a broken internal subset).
constexpr std::size_t kPrologPieceSize = 512;
// libxml2 detects the encoding from the first four bytes given when the parser is created.
constexpr std::size_t kEncodingProbe = 4;

// Where a read comes from, for the messages.
struct Source {
    const char* name;  // the path, or "memory location"
    bool fromMemory;
};

std::string_view viewOf(const xmlChar* text) {
    return text == nullptr ? std::string_view()
                           : std::string_view(reinterpret_cast<const char*>(text));
}

// The text after the first colon of a name ("sedl:Effect" -> "Effect"), else the name.
std::string_view localPart(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The local name as a tree node holds it: libxml2 splits a name at its prefix; a name it could
// not split (":x", "a:1") keeps its colon there, and is split at the first colon here.
std::string_view localNameOf(const xmlChar* localname, const xmlChar* prefix) {
    return prefix != nullptr ? viewOf(localname) : localPart(viewOf(localname));
}

// libxml2's own SAX2 handlers, which still build the contents of entities and the DTD.
const xmlSAXHandler& libxmlHandlers() {
    static const xmlSAXHandler handlers = [] {
        xmlSAXHandler made{};
        xmlSAXVersion(&made, 2);
        return made;
    }();
    return handlers;
}

// One read: the parser, the handler of the tags, and what the callbacks found.
struct SaxRead {
    xmlParserCtxtPtr parser = nullptr;
    const Source* source = nullptr;
    SemTagHandler* tags = nullptr;
    SemDocument* doc = nullptr;
    bool timeScaleRejected = false;
    bool outOfMemory = false;
    bool rootStarted = false;
    // per start tag, reused
    std::vector<SemAttribute> attributes;
    std::vector<xmlChar*> resolvedValues;
};

// Stands in for an element on libxml2's node stack, whose depth limit applies to it as to a node.
xmlNode depthMarker{};

// The read a parser belongs to, and whether it is the document's own parser (libxml2 parses
// entity contents with parsers of their own, which share the read).
SaxRead* readOf(void* context, bool& ownParser) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* read = static_cast<SaxRead*>(parser->_private);
    ownParser = read != nullptr && read->parser == parser;
    return read;
}

void reportLine(const Source& source, int line, std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    std::fprintf(stderr, "%s:%d: %s\n", source.name, line, message.c_str());
}

// libxml2 says why a document is broken; one line per error names the place. Warnings (a relative
// namespace URI, say) change nothing about the result and are left out.
void reportLibxmlError(void* context, xmlErrorPtr error) {
    if (error == nullptr || error->level < XML_ERR_ERROR || context == nullptr) {
        return;
    }
    bool ownParser;
    const SaxRead* read = readOf(context, ownParser);
    if (read == nullptr) {
        return;
    }
    try {
        std::string message = error->message == nullptr ? "unknown error" : error->message;
        if (SemReadObserver* observer = read->doc->observer) {
            while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
                message.pop_back();
            }
            observer->problem(error->line, message);
            return;
        }
        reportLine(*read->source, error->line, std::move(message));
    } catch (const std::exception&) {
        std::fputs("out of memory\n", stderr);
    }
}

// The text of an attribute value holding references ("&#38;", "&name;"): libxml2 turns it into
// text and entity-reference nodes and reads their content.
xmlChar* resolveReferences(xmlDocPtr doc, const xmlChar* value, int length) {
    xmlAttrPtr holder = xmlNewDocProp(doc, BAD_CAST "value", nullptr);
    if (holder == nullptr) {
        return nullptr;
    }
    holder->children = xmlStringLenGetNodeList(doc, value, length);
    for (xmlNodePtr child = holder->children; child != nullptr; child = child->next) {
        child->parent = reinterpret_cast<xmlNodePtr>(holder);
        holder->last = child;
    }
    xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(holder));
    xmlFreeProp(holder);
    return text;
}

// "prefix:local", or local: the names a DTD declares attributes under.
std::string qualifiedName(const xmlChar* localname, const xmlChar* prefix) {
    std::string name;
    if (prefix != nullptr) {
        name.append(reinterpret_cast<const char*>(prefix)).push_back(':');
    }
    return name.append(reinterpret_cast<const char*>(localname));
}

// The ID bookkeeping libxml2 does while it builds an attribute node: an xml:id must be a name,
// and an ID (xml:id or declared so in the DTD) given twice is reported. The value is the one the
// parser hands over, references unresolved, as there.
void registerId(SaxRead& read, const xmlChar* elementName, const xmlChar* elementPrefix,
                const xmlChar* attributeName, const xmlChar* attributePrefix,
                const xmlChar* value) {
    xmlParserCtxtPtr parser = read.parser;
    xmlDocPtr doc = parser->myDoc;
    const bool xmlId = attributePrefix == parser->str_xml &&
                       std::strcmp(reinterpret_cast<const char*>(attributeName), "id") == 0;
    bool declaredId = false;
    if (!xmlId && doc->intSubset != nullptr) {
        const xmlAttributePtr declaration = xmlGetDtdAttrDesc(
            doc->intSubset, BAD_CAST qualifiedName(elementName, elementPrefix).c_str(),
            BAD_CAST qualifiedName(attributeName, attributePrefix).c_str());
        declaredId = declaration != nullptr && declaration->atype == XML_ATTRIBUTE_ID;
    }
    if (!xmlId && !declaredId) {
        return;
    }
    if (xmlId && xmlValidateNCName(value, 1) != 0) {
        const xmlParserInputPtr input = parser->inputNr > 1 && parser->input->filename == nullptr
                                            ? parser->inputTab[parser->inputNr - 2]
                                            : parser->input;
        reportLine(*read.source, input != nullptr ? input->line : 0,
                   std::string("xml:id : attribute value ") + reinterpret_cast<const char*>(value) +
                       " is not an NCName");
        parser->valid = 0;
    }
    // The parser is in streaming mode: the table keeps the name, not these nodes.
    xmlNode element{};
    element.type = XML_ELEMENT_NODE;
    element.name = elementName;
    element.doc = doc;
    xmlAttr attribute{};
    attribute.type = XML_ATTRIBUTE_NODE;
    attribute.name = attributeName;
    attribute.parent = &element;
    attribute.doc = doc;
    xmlAddID(&parser->vctxt, doc, value, &attribute);
}

// The attributes of a start tag, namespace declarations first and references resolved, into
// read.attributes.
void gatherAttributes(SaxRead& read, const xmlChar* elementName, const xmlChar* elementPrefix,
                      int namespaceCount, const xmlChar** namespaces, int attributeCount,
                      int defaultedCount, const xmlChar** attributes) {
    xmlParserCtxtPtr parser = read.parser;
    xmlDocPtr doc = parser->myDoc;
    read.attributes.clear();
    // Namespace declarations come first, as attributes named after their prefix ("xmlns" for the
    // default namespace) whose value is the URI.
    for (int i = 0; i < namespaceCount; ++i) {
        const xmlChar* declaredPrefix = namespaces[2 * i];
        read.attributes.push_back({declaredPrefix != nullptr ? viewOf(declaredPrefix) : "xmlns",
                                   viewOf(namespaces[2 * i + 1])});
    }
    // Attributes that only the DTD's defaults supply are left out: the document did not write them.
    const int given = attributeCount - defaultedCount;
    // Room first, so that keeping a value libxml2 made for us never fails and loses it.
    read.resolvedValues.reserve(2 * static_cast<std::size_t>(given));
    for (int i = 0; i < given; ++i) {
        const xmlChar* const* attribute = attributes + 5 * i;
        const xmlChar* begin = attribute[3];
        const int length = static_cast<int>(attribute[4] - begin);
        std::string_view value(reinterpret_cast<const char*>(begin),
                               static_cast<std::size_t>(length));
        if (doc != nullptr && value.find('&') != std::string_view::npos) {
            xmlChar* resolved = resolveReferences(doc, begin, length);
            read.resolvedValues.push_back(resolved);
            value = viewOf(resolved);
        }
        if (doc != nullptr && (attribute[1] == parser->str_xml || doc->intSubset != nullptr)) {
            xmlChar* asParsed = xmlStrndup(begin, length);
            read.resolvedValues.push_back(asParsed);
            if (asParsed != nullptr) {
                registerId(read, elementName, elementPrefix, attribute[0], attribute[1], asParsed);
            }
        }
        read.attributes.push_back({localNameOf(attribute[0], attribute[1]), value});
    }
}

// The text of a start tag from its "<", and the line of that "<": libxml2 has the whole tag in
// its buffer when it hands it over, and has counted the lines up to where it stands.
std::string_view tagTextOf(xmlParserCtxtPtr parser, int& line) {
    const xmlParserInputPtr input = parser->input;
    line = input->line;
    const xmlChar* at = input->cur;
    while (at > input->base) {
        --at;
        if (*at == '<') {
            break;
        }
        if (*at == '\n') {
            --line;
        }
    }
    return std::string_view(reinterpret_cast<const char*>(at),
                            static_cast<std::size_t>(input->cur - at));
}

void onStartElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                    const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                    int attributeCount, int defaultedCount, const xmlChar** attributes) {
    bool ownParser;
    SaxRead* read = readOf(context, ownParser);
    if (!ownParser) {
        libxmlHandlers().startElementNs(context, localname, prefix, uri, namespaceCount, namespaces,
                                        attributeCount, defaultedCount, attributes);
        return;
    }
    read->rootStarted = true;
    xmlParserCtxtPtr parser = read->parser;
    if (nodePush(parser, &depthMarker) < 0) {
        return;  // too deep: libxml2 has reported it and stopped
    }
    // No exception may cross libxml2's C frames: out of memory stops the read here.
    try {
        gatherAttributes(*read, localname, prefix, namespaceCount, namespaces, attributeCount,
                         defaultedCount, attributes);
        const std::size_t effectsBefore = read->doc->effects.size();
        read->tags->startTag(localNameOf(localname, prefix), read->attributes.data(),
                             read->attributes.size());
        if (SemReadObserver* observer = read->doc->observer) {
            const EffectEntry* made = read->doc->effects.size() > effectsBefore
                                          ? read->doc->effects.back().get()
                                          : nullptr;
            int line = 0;
            const std::string_view tagText = tagTextOf(parser, line);
            observer->startTag(line, tagText, localNameOf(localname, prefix),
                               read->attributes.data(), static_cast<std::size_t>(namespaceCount),
                               read->attributes.size(), made);
        }
    } catch (const std::exception&) {
        read->outOfMemory = true;
        xmlStopParser(parser);
    }
    for (xmlChar* value : read->resolvedValues) {
        xmlFree(value);
    }
    read->resolvedValues.clear();
    // A time scale that is not positive cannot place any effect: the read ends here.
    if (read->doc->timeScale <= 0) {
        read->timeScaleRejected = true;
        xmlStopParser(parser);
    }
}

void onEndElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                  const xmlChar* uri) {
    bool ownParser;
    SaxRead* read = readOf(context, ownParser);
    if (!ownParser) {
        libxmlHandlers().endElementNs(context, localname, prefix, uri);
        return;
    }
    nodePop(read->parser);
    read->tags->endTag(localNameOf(localname, prefix));
}

// libxml2's own handler for a parser of an entity's content; none for the document's parser.
template <typename Callback>
Callback entityContentHandler(void* context, Callback xmlSAXHandler::*member) {
    bool ownParser;
    readOf(context, ownParser);
    return ownParser ? nullptr : libxmlHandlers().*member;
}

// Text, comments, processing instructions and entity references of the document itself play no
// part; inside an entity's content they build that content, as libxml2 does.
void onCharacters(void* context, const xmlChar* text, int length) {
    if (auto handler = entityContentHandler(context, &xmlSAXHandler::characters)) {
        handler(context, text, length);
    }
}

void onIgnorableWhitespace(void* context, const xmlChar* text, int length) {
    if (auto handler = entityContentHandler(context, &xmlSAXHandler::ignorableWhitespace)) {
        handler(context, text, length);
    }
}

void onCdata(void* context, const xmlChar* text, int length) {
    if (auto handler = entityContentHandler(context, &xmlSAXHandler::cdataBlock)) {
        handler(context, text, length);
    }
}

void onComment(void* context, const xmlChar* text) {
    if (auto handler = entityContentHandler(context, &xmlSAXHandler::comment)) {
        handler(context, text);
    }
}

void onProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
    if (auto handler = entityContentHandler(context, &xmlSAXHandler::processingInstruction)) {
        handler(context, target, data);
    }
}

void onReference(void* context, const xmlChar* name) {
    if (auto handler = entityContentHandler(context, &xmlSAXHandler::reference)) {
        handler(context, name);
    }
}

xmlSAXHandler makeHandler() {
    xmlSAXHandler handler = libxmlHandlers();
    handler.startElementNs = onStartElement;
    handler.endElementNs = onEndElement;
    handler.characters = onCharacters;
    handler.ignorableWhitespace = onIgnorableWhitespace;
    handler.cdataBlock = onCdata;
    handler.comment = onComment;
    handler.processingInstruction = onProcessingInstruction;
    handler.reference = onReference;
    // No external DTD is ever loaded.
    handler.externalSubset = nullptr;
    return handler;
}

void ignoreMessage(void*, const char*, ...) {}

// From here on libxml2's errors are reported as ours, its warnings dropped; what it says while
// the parser is being made (an encoding it cannot read) it prints itself.
void reportErrorsOf(xmlParserCtxtPtr parser) {
    parser->sax->serror = reportLibxmlError;
    parser->sax->error = nullptr;
    parser->sax->warning = nullptr;
    parser->vctxt.error = ignoreMessage;
    parser->vctxt.warning = ignoreMessage;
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

// Feeds a document to a push parser piece by piece. nextPiece(buffer) gives the next bytes (an
// empty view at the end) and sets readFailed when the source broke off.
class PushRead {
  public:
    PushRead(SemDocument& doc, const Source& source) : tags(doc) {
        read.source = &source;
        read.tags = &tags;
        read.doc = &doc;
        handler = makeHandler();
    }
    PushRead(const PushRead&) = delete;
    PushRead& operator=(const PushRead&) = delete;
    ~PushRead() {
        if (read.parser != nullptr) {
            if (read.parser->myDoc != nullptr) {
                xmlFreeDoc(read.parser->myDoc);
                read.parser->myDoc = nullptr;
            }
            xmlFreeParserCtxt(read.parser);
        }
    }

    // Makes the parser and feeds it firstBytes. False when no parser could be made.
    bool start(std::string_view firstBytes, const char* url) {
        // Fewer bytes than the probe: the parser is made without any, and detects nothing.
        const std::size_t probe = firstBytes.size() >= kEncodingProbe ? kEncodingProbe : 0;
        read.parser =
            xmlCreatePushParserCtxt(&handler, nullptr, probe > 0 ? firstBytes.data() : nullptr,
                                    static_cast<int>(probe), url);
        if (read.parser == nullptr) {
            return false;
        }
        // Line numbers, a dictionary of names and reader mode (nodes are not kept); no option
        // loads or replaces anything.
        read.parser->_private = &read;
        reportErrorsOf(read.parser);
        read.parser->linenumbers = 1;
        read.parser->dictNames = 1;
        read.parser->parseMode = XML_PARSE_READER;
        xmlCtxtUseOptions(read.parser, XML_PARSE_COMPACT | XML_PARSE_NONET);
        push(firstBytes.substr(probe), false);
        return true;
    }

    // False once the document is known to be broken (or the read was stopped).
    bool push(std::string_view bytes, bool last) {
        if (failed || read.timeScaleRejected || read.outOfMemory) {
            return false;
        }
        do {
            const std::size_t piece =
                std::min(bytes.size(), read.rootStarted ? kPieceSize : kPrologPieceSize);
            const bool final = last && piece == bytes.size();
            const int status =
                xmlParseChunk(read.parser, bytes.data(), static_cast<int>(piece), final ? 1 : 0);
            bytes.remove_prefix(piece);
            if (status != 0 || read.parser->wellFormed == 0) {
                failed = true;
            }
        } while (!bytes.empty() && !failed && !read.timeScaleRejected && !read.outOfMemory);
        return !failed && !read.timeScaleRejected && !read.outOfMemory;
    }

    bool finish() { return push(std::string_view(), true); }

    bool failedToParse() const { return failed && !read.timeScaleRejected; }
    bool timeScaleRejected() const { return read.timeScaleRejected; }
    bool outOfMemory() const { return read.outOfMemory; }

  private:
    SemTagHandler tags;
    SaxRead read;
    xmlSAXHandler handler{};
    bool failed = false;
};

// Reports how a read ended and hands back its effects. A time scale that is not positive cannot
// convert any time, so such a document yields nothing.
EffectList endRead(SemDocument& doc, const PushRead& parse, const Source& source) {
    doc.current.reset();
    if (doc.observer != nullptr) {
        if (parse.outOfMemory()) {
            doc.observer->problem(0, "out of memory");
        }
        doc.observer->finished(!parse.outOfMemory() && !parse.timeScaleRejected() &&
                               !parse.failedToParse());
        if (parse.outOfMemory() || parse.timeScaleRejected()) {
            doc.effects.clear();
            return {};
        }
        return sortedEffects(doc);
    }
    if (parse.outOfMemory()) {
        std::fprintf(stderr, "%s : out of memory\n", source.name);
        doc.effects.clear();
        return {};
    }
    if (parse.timeScaleRejected()) {
        std::fprintf(stderr, "%s : timeScale must be a non-zero whole number of ticks per second\n",
                     source.name);
        doc.effects.clear();
        return {};
    }
    if (parse.failedToParse()) {
        if (source.fromMemory) {
            std::fputs("failed to parse file from memory\n", stderr);
        } else {
            std::fprintf(stderr, "%s : failed to parse\n", source.name);
        }
    }
    return sortedEffects(doc);
}

// Growing the list by doubling frees ever larger blocks, and each such free makes the heap sweep
// all the small blocks it has just been given back. Few effects take under 128 bytes.
void reserveForDocumentOf(SemDocument& doc, std::uintmax_t bytes) {
    doc.effects.reserve(doc.effects.size() + static_cast<std::size_t>(bytes / 128));
}

// A file that stays closed to the reader: missing, unreadable, a folder (which opens as a stream
// too), or larger than libxml2 counts. size is the file's size when it has one.
std::FILE* openDocument(const char* path, std::uintmax_t& size) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return nullptr;
    }
    size = 0;
    if (std::filesystem::is_regular_file(path, error)) {
        size = std::filesystem::file_size(path, error);
        if (error) {
            size = 0;
        } else if (size > static_cast<std::uintmax_t>(INT_MAX)) {
            return nullptr;
        }
    }
    return std::fopen(path, "rb");
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void reportUnableToOpen(SemDocument& doc, const char* name) {
    if (doc.observer != nullptr) {
        doc.observer->problem(0, std::string("cannot open ") + name);
        doc.observer->finished(false);
    } else {
        std::fprintf(stderr, "Unable to open %s\n", name);
    }
}

}  // namespace

bool effectTimeLess(const EffectEntry* first, const EffectEntry* second) {
    return first->time < second->time;
}

namespace {

EffectList readFile(SemDocument& doc, const char* path) {
    ensureLibxmlInitialised();
    std::uintmax_t size = 0;
    std::unique_ptr<std::FILE, FileCloser> file(path != nullptr ? openDocument(path, size)
                                                                : nullptr);
    if (!file) {
        reportUnableToOpen(doc, path == nullptr ? "(no path)" : path);
        return sortedEffects(doc);
    }
    const Source source{path, false};
    PushRead parse(doc, source);
    reserveForDocumentOf(doc, size);
    std::vector<char> buffer(kPieceSize);
    const auto nextPiece = [&]() {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        return std::string_view(buffer.data(), got);
    };
    // A read error counts as the end of the document: what was read is parsed.
    if (!parse.start(nextPiece(), path)) {
        reportUnableToOpen(doc, path);
        return sortedEffects(doc);
    }
    for (;;) {
        const std::string_view piece = nextPiece();
        if (piece.empty() || !parse.push(piece, false)) {
            break;
        }
    }
    parse.finish();
    return endRead(doc, parse, source);
}

EffectList readBuffer(SemDocument& doc, const std::string& buffer) {
    ensureLibxmlInitialised();
    // libxml2 counts the bytes of a document in an int.
    const Source source{"memory location", true};
    PushRead parse(doc, source);
    reserveForDocumentOf(doc, buffer.size());
    if (buffer.size() > static_cast<std::size_t>(INT_MAX) || !parse.start(buffer, nullptr)) {
        reportUnableToOpen(doc, "memory location");
        return sortedEffects(doc);
    }
    parse.finish();
    return endRead(doc, parse, source);
}

// Out of memory outside the parser's callbacks (which stop the parser themselves) ends a read
// with nothing, as inside them.
template <typename Read>
EffectList readWithoutThrowing(SemDocument& doc, const char* sourceName, Read read) {
    try {
        return read();
    } catch (const std::exception&) {
        doc.current.reset();
        doc.effects.clear();
        std::fprintf(stderr, "%s : out of memory\n", sourceName);
        return {};
    }
}

}  // namespace

EffectList readSemFile(SemDocument& doc, const char* path) {
    return readWithoutThrowing(doc, path == nullptr ? "(no path)" : path,
                               [&] { return readFile(doc, path); });
}

EffectList readSemBuffer(SemDocument& doc, std::string buffer) {
    return readWithoutThrowing(doc, "memory location", [&] { return readBuffer(doc, buffer); });
}

}  // namespace immersa
