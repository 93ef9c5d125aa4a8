// Finding the effect description that lies beside a video: in the video's folder, under the
// video's name with its extension replaced, as players find subtitles.
#ifndef IMMERSA_TOOLS_SIDECARDESCRIPTION_H
#define IMMERSA_TOOLS_SIDECARDESCRIPTION_H

#include <string>
#include <vector>

namespace immersa::tool {

struct SidecarDescription {
    std::string path;      // empty when there is none
    bool preload = false;  // a pre-loader file of light colours rather than an SEM document
};

// The names looked for, in this order: movie.mkv gives movie.sem.xml, movie.xml, movie.txt (the
// last a pre-loader file). A video without an extension gives the same names after its full name.
std::vector<std::string> sidecarCandidates(const std::string& videoPath);

// The video mpv plays, as a file path: mpv reports it as given to it, relative to its own working
// folder. Empty for what is no local file (a URL, a stream); file:// URLs are taken as files.
std::string localVideoPath(const std::string& mpvPath, const std::string& mpvWorkingDirectory);

// The first candidate that exists as a regular file.
SidecarDescription findSidecar(const std::string& videoPath);

}  // namespace immersa::tool

#endif
