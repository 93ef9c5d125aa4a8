// libFuzzer target: any bytes read as "plugins.csv" give pairs of the list's own fields and a
// verdict on every name, never a crash, a hang or a leak; and no name that could reach beyond the
// plug-ins folder is ever taken for a plain file name.
#include "devices/PluginLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t separators = 0;
    for (char c : bytes) {
        separators += c == ';' ? 1 : 0;
    }
    const std::vector<immersa::PluginListEntry> entries = immersa::parsePluginList(bytes);
    // every entry takes two fields, and fields are what lies between separators
    if (entries.size() > separators / 2 + 1) {
        __builtin_trap();
    }
    for (const immersa::PluginListEntry& entry : entries) {
        const std::string& name = entry.fileName;
        if (name.empty() || name.find_first_of(";\n") != std::string::npos) {
            __builtin_trap();
        }
        const bool reachesOut = name == "." || name == ".." ||
                                name.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
        if (immersa::isPlainFileName(name) == reachesOut) {
            __builtin_trap();
        }
    }
    return 0;
}
