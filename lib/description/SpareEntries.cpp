// Rebuilding spare entries into new effects.
#include "SpareEntries.h"

#include <utility>

namespace immersa {

namespace {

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

std::unique_ptr<EffectEntry> SpareEntries::takeSpare() {
    while (list != nullptr && !list->empty()) {
        std::unique_ptr<EffectEntry> entry = std::move(list->back());
        list->pop_back();
        if (entry) {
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

}  // namespace immersa
