// Spare entries: keeping them (poisoned under AddressSanitizer), rebuilding them into new
// effects, and freeing them a slice at a time.
#include "SpareEntries.h"

#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMMERSA_POISON_SPARES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define IMMERSA_POISON_SPARES 1
#endif

#if defined(IMMERSA_POISON_SPARES)
#include <sanitizer/asan_interface.h>
#endif

namespace immersa {

namespace {

// Only the entry object itself is poisoned: every way into an entry (its kind, time, lastPlayed
// and the root of its attribute map) goes through it. The map's nodes stay as they are, since
// their layout belongs to the standard library.
void setPoisoned(EffectEntry* entry, bool poisoned) {
#if defined(IMMERSA_POISON_SPARES)
    if (entry == nullptr) {
        return;
    }
    if (poisoned) {
        ASAN_POISON_MEMORY_REGION(entry, sizeof(EffectEntry));
    } else {
        ASAN_UNPOISON_MEMORY_REGION(entry, sizeof(EffectEntry));
    }
#else
    (void)entry;
    (void)poisoned;
#endif
}

// Effects of one kind in a row usually have the same attribute names: then only the values
// change, each into the room its string already has. False when the names differ, with some
// values possibly taken already.
bool takeValuesIfSameNames(std::map<std::string, std::string>& attributes,
                           const SemAttribute* given, std::size_t count) {
    if (attributes.size() != count) {
        return false;
    }
    for (auto& [name, value] : attributes) {
        if (name != given->name) {
            return false;
        }
        value.assign(given->value);
        ++given;
    }
    return true;
}

// Stops a handful of odd effects from keeping many nodes of a list that is otherwise freed.
constexpr std::size_t kMostSpareNodes = 64;

}  // namespace

SpareEntries::SpareEntries(EffectList list) : entries(std::move(list)) {
    for (const auto& entry : entries) {
        setPoisoned(entry.get(), true);
    }
}

SpareEntries::~SpareEntries() {
    freeAll();
}

SpareEntries::SpareEntries(SpareEntries&& other) noexcept
    : entries(std::move(other.entries)), nodes(std::move(other.nodes)) {
    other.entries.clear();
    other.nodes.clear();
}

SpareEntries& SpareEntries::operator=(SpareEntries&& other) noexcept {
    if (this != &other) {
        freeAll();
        entries.swap(other.entries);
        nodes.swap(other.nodes);
    }
    return *this;
}

std::unique_ptr<EffectEntry> SpareEntries::takeSpare() {
    while (!entries.empty()) {
        std::unique_ptr<EffectEntry> entry = std::move(entries.back());
        entries.pop_back();
        if (entry) {
            setPoisoned(entry.get(), false);
            entry->kind = EffectKind::Unknown;
            entry->time = -1.0;
            entry->lastPlayed = -1.0;
            return entry;
        }
    }
    return nullptr;
}

SpareEntries::Attributes::node_type SpareEntries::takeNode() {
    if (nodes.empty()) {
        return {};
    }
    Attributes::node_type node = std::move(nodes.back());
    nodes.pop_back();
    return node;
}

std::unique_ptr<EffectEntry> SpareEntries::make(const SemAttribute* attributes, std::size_t count) {
    std::unique_ptr<EffectEntry> entry = takeSpare();
    if (!entry) {
        entry = std::make_unique<EffectEntry>();
    }
    Attributes& built = entry->attributes;
    if (takeValuesIfSameNames(built, attributes, count)) {
        return entry;
    }
    // Otherwise every node is given a name and a value again: its own nodes first, then spare
    // ones, then new ones.
    Attributes old;
    old.swap(built);
    for (std::size_t i = 0; i < count; ++i) {
        Attributes::node_type node = old.empty() ? takeNode() : old.extract(old.begin());
        if (node.empty()) {
            built.emplace_hint(built.end(), attributes[i].name, attributes[i].value);
            continue;
        }
        node.key().assign(attributes[i].name);
        node.mapped().assign(attributes[i].value);
        built.insert(built.end(), std::move(node));
    }
    while (!old.empty() && nodes.size() < kMostSpareNodes) {
        nodes.push_back(old.extract(old.begin()));
    }
    return entry;
}

void SpareEntries::freeSlice() noexcept {
    if (entries.size() <= kSlice) {
        freeAll();
        return;
    }
    // pop_back never reallocates, so nothing here can fail
    for (std::size_t i = 0; i < kSlice; ++i) {
        setPoisoned(entries.back().get(), false);
        entries.pop_back();
    }
}

void SpareEntries::freeAll() noexcept {
    for (const auto& entry : entries) {
        setPoisoned(entry.get(), false);
    }
    EffectList().swap(entries);
    std::vector<Attributes::node_type>().swap(nodes);
}

}  // namespace immersa
