// The room's folders from the XDG variables and /etc; the library's own file through dladdr.
#include "platform/Folders.h"

#include "platform/Environment.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>
#include <sys/stat.h>

namespace immersa::platform {

namespace {

// The folder part of path, without its last "/"; "/" for a file at the root.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool userRoomFolder(std::string& folder) {
    std::string base;
    if (environmentVariable("XDG_CONFIG_HOME", base) && !base.empty() && base[0] == '/') {
        folder = base + "/immersa";
        return true;
    }
    if (environmentVariable("HOME", base) && !base.empty()) {
        folder = base + "/.config/immersa";
        return true;
    }
    return false;
}

bool systemRoomFolder(std::string& folder) {
    folder = "/etc/immersa";
    return true;
}

bool installationFolder(std::string& folder) {
    const std::string compiledIn = IMMERSA_INSTALLATION_FOLDER;
    if (!compiledIn.empty() && compiledIn[0] == '/') {
        folder = compiledIn;
        return true;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&installationFolder), &info) == 0 ||
        info.dli_fname == nullptr) {
        return false;
    }
    // The name the module was loaded by may be relative to the working directory of that moment
    // (LD_LIBRARY_PATH=.): made absolute, with links resolved, it stays right when that changes.
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) {
        return false;
    }
    const std::string moduleFolder = folderOf(resolved);
    folder =
        compiledIn.empty() || compiledIn == "." ? moduleFolder : moduleFolder + "/" + compiledIn;
    return true;
}

bool isFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace immersa::platform
