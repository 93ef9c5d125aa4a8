// ffprobe and ffmpeg for `immersa author`: what streams a film has, and its picture (scaled down)
// and sound (mono, at a low rate) decoded once each, by two ffmpeg processes at the same time,
// into the film analysis. FilmDecoding -> FilmAnalysis.
#ifndef IMMERSA_TOOLS_AUTHORING_FILMDECODING_H
#define IMMERSA_TOOLS_AUTHORING_FILMDECODING_H

#include "FilmAnalysis.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace immersa::tool {

struct FilmStreams {
    bool picture = false;
    bool sound = false;
    double seconds = 0.0;          // 0 when ffprobe does not know
    double framesPerSecond = 0.0;  // of the picture; 25 when ffprobe does not know
    // Where the first picture and the first sound lie on the film's media time, in seconds.
    double pictureStart = 0.0;
    double soundStart = 0.0;
};

// Asks ffprobe. False, with problem set to a sentence ("... is not a film ffmpeg can read"), when
// the file cannot be probed.
bool probeFilm(const std::string& path, FilmStreams& streams, std::string& problem);

// The ffmpeg command lines of the two decodings, to raw output on standard output or (toNull) to
// ffmpeg's null output, which decodes and converts the same and writes nothing.
std::vector<std::string> pictureDecoding(const std::string& path, double framesPerSecond,
                                         bool toNull);
std::vector<std::string> soundDecoding(const std::string& path, bool toNull);

// Decodes the picture into picture and, when sound is not null, the sound into sound. progress
// gets the share of the film done so far (0 to 1) now and then. Ends early, false with an empty
// problem, when stop turns true. False with problem set when a decoder cannot start or fails.
bool decodeFilm(const std::string& path, const FilmStreams& streams, PictureAnalysis& picture,
                SoundAnalysis* sound, const std::function<void(double)>& progress,
                const std::atomic<bool>& stop, std::string& problem);

}  // namespace immersa::tool

#endif
