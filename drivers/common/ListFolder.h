// Where the room's own files lie: the folder whose "plugins.csv" the library uses, searched in
// the library's order, so that a plug-in reads its settings (the room's patch) beside that list.
// Header-only, shared by the plug-ins in drivers/.
#ifndef IMMERSA_DRIVERS_LISTFOLDER_H
#define IMMERSA_DRIVERS_LISTFOLDER_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace immersa::drivers {

// The value of the environment variable name; empty when it is unset.
inline std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The folders searched for "plugins.csv", in order: the working directory, the folder the
// environment variable IMMERSA names, $XDG_CONFIG_HOME/immersa (~/.config/immersa when
// XDG_CONFIG_HOME is unset or empty), /etc/immersa. The package's installation folder, which the
// library searches last, is the plug-in's own (the folder above its plugins/): the caller adds it.
inline std::vector<std::filesystem::path> listFolderCandidates() {
    namespace fs = std::filesystem;
    std::vector<fs::path> folders;
    std::error_code error;
    const fs::path working = fs::current_path(error);
    if (!error) {
        folders.push_back(working);
    }
    if (!environmentVariable("IMMERSA").empty()) {
        folders.push_back(fs::path(environmentVariable("IMMERSA")));
    }
    if (!environmentVariable("XDG_CONFIG_HOME").empty()) {
        folders.push_back(fs::path(environmentVariable("XDG_CONFIG_HOME")) / "immersa");
    } else if (!environmentVariable("HOME").empty()) {
        folders.push_back(fs::path(environmentVariable("HOME")) / ".config" / "immersa");
    }
    folders.push_back(fs::path("/etc/immersa"));
    return folders;
}

// The first of listFolderCandidates() that holds a "plugins.csv"; empty when none does.
inline std::string findListFolder() {
    for (const std::filesystem::path& folder : listFolderCandidates()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / "plugins.csv", error)) {
            return folder.string();
        }
    }
    return {};
}

}  // namespace immersa::drivers

#endif
