// Sidecar descriptions: candidate names and the look-up on disk.
#include "media/SidecarDescription.h"

#include <filesystem>
#include <system_error>

namespace immersa::tool {

namespace fs = std::filesystem;

std::vector<std::string> sidecarCandidates(const std::string& videoPath) {
    const fs::path video = fs::u8path(videoPath);
    std::vector<std::string> candidates;
    for (const char* extension : {".sem.xml", ".xml", ".txt"}) {
        fs::path candidate = video;
        candidate.replace_extension();
        candidate += extension;
        candidates.push_back(candidate.u8string());
    }
    return candidates;
}

std::string localVideoPath(const std::string& mpvPath, const std::string& mpvWorkingDirectory) {
    std::string path = mpvPath;
    if (path.rfind("file://", 0) == 0) {
        path.erase(0, 7);
    } else if (path.find("://") != std::string::npos) {
        return "";
    }
    if (path.empty() || path == "-") {
        return "";
    }
    const fs::path video = fs::u8path(path);
    if (video.is_absolute() || mpvWorkingDirectory.empty()) {
        return path;
    }
    return (fs::u8path(mpvWorkingDirectory) / video).u8string();
}

SidecarDescription findSidecar(const std::string& videoPath) {
    const std::vector<std::string> candidates = sidecarCandidates(videoPath);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::error_code error;
        if (fs::is_regular_file(fs::u8path(candidates[i]), error)) {
            return {candidates[i], i == candidates.size() - 1};
        }
    }
    return {};
}

}  // namespace immersa::tool
