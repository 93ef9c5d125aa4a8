// `immersa author`: probe the film, decode and analyse it, write the suggestions beside it (or at
// -o) through a temporary file, so that a failure leaves no partial description.
#include "commands/AuthorCommand.h"

#include "authoring/FilmDecoding.h"
#include "authoring/SuggestionWriter.h"
#include "commands/CommandLine.h"
#include "media/SidecarDescription.h"
#include "platform/StopSignals.h"
#include "platform/Terminal.h"
#include "text/NumberText.h"
#include "text/TerminalText.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace immersa::tool {

const char* const kAuthorUsage =
    "usage: immersa author [-o DESCRIPTION] [--force] [OPTIONS] VIDEO\n"
    "  Analyses VIDEO with ffmpeg (the picture at 128x72 and the sound, decoded once each) and\n"
    "  writes an SEM description of suggested effects (ids auto-..., a comment on each saying\n"
    "  what it was found from): light colours per screen region that change at cuts, flashes\n"
    "  from sudden brightenings (at most three in any second), wind from fast motion of the\n"
    "  picture and vibration from the bass (20-120 Hz) of the sound.\n"
    "  -o DESCRIPTION              where to write it (default: VIDEO's sidecar, movie.sem.xml)\n"
    "  --force                     replace DESCRIPTION when it exists\n"
    "  --scene-threshold SHARE     share of the colours that changes at a cut (default 0.4)\n"
    "  --flash-threshold LEVEL     brightness rise of a flash, 0 to 1 (default 0.25)\n"
    "  --wind-threshold SPEED      picture widths a second that make wind (default 0.1)\n"
    "  --vibration-threshold DB    how far below the film's loud sound its bass shakes\n"
    "                              (default 12)\n"
    "  --min-length SECONDS        the shortest wind or vibration effect (default 0.5)\n"
    "  --min-scene SECONDS         the shortest scene with colours of its own (default 1)\n"
    "  Exit status: 0 written, 1 not written, 2 bad arguments.\n";

namespace {

namespace fs = std::filesystem;

struct NumberOption {
    const char* name;
    double AuthorOptions::*field;
    double lowest;
    double highest;
};

const NumberOption kNumberOptions[] = {
    {"--scene-threshold", &AuthorOptions::sceneThreshold, 0.01, 1.0},
    {"--flash-threshold", &AuthorOptions::flashThreshold, 0.01, 1.0},
    {"--wind-threshold", &AuthorOptions::windThreshold, 0.001, 100.0},
    {"--vibration-threshold", &AuthorOptions::vibrationThresholdDb, 0.0, 60.0},
    {"--min-length", &AuthorOptions::minLength, 0.1, 60.0},
    {"--min-scene", &AuthorOptions::minScene, 0.0, 3600.0},
};

// A progress bar on one line of a terminal.
void showProgress(std::ostream& out, double share) {
    const int width = 30;
    const int filled = static_cast<int>(share * width);
    std::string bar = "\rAnalysing [" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(width - filled), ' ') + "] " +
                      std::to_string(static_cast<int>(share * 100.0)) + "%";
    out << bar << std::flush;
}

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int authorFilm(const std::string& video, const std::string& output, bool replace,
               const AuthorOptions& options, const std::atomic<bool>& stop, std::ostream& out,
               std::ostream& err) {
    const std::string shown = terminalText(video);
    std::error_code error;
    const fs::path videoPath = fs::u8path(video);
    if (!fs::exists(videoPath, error)) {
        writeLine(err, "immersa author: no file at " + shown + "\n");
        return kExitNothingRead;
    }
    if (!fs::is_regular_file(videoPath, error)) {
        writeLine(err, "immersa author: " + shown + " is not a file\n");
        return kExitNothingRead;
    }
    if (fs::file_size(videoPath, error) == 0) {
        writeLine(err, "immersa author: " + shown + " is empty, not a film\n");
        return kExitNothingRead;
    }
    const fs::path outputPath = fs::u8path(output);
    if (!replace && fs::exists(outputPath, error)) {
        writeLine(err, "immersa author: " + terminalText(output) +
                           " exists already; --force replaces it, -o writes elsewhere\n");
        return kExitNothingRead;
    }
    FilmStreams streams;
    std::string problem;
    if (!probeFilm(video, streams, problem)) {
        writeLine(err, "immersa author: " + shown + ": " + problem + "\n");
        return kExitNothingRead;
    }
    if (!streams.picture) {
        writeLine(err, "immersa author: " + shown +
                           " has no picture: the suggestions come from the picture and its "
                           "sound\n");
        return kExitNothingRead;
    }
    if (!streams.sound) {
        writeLine(err, "immersa author: " + shown + " has no sound: vibration is left out\n");
    }
    PictureAnalysis picture(streams.framesPerSecond, streams.pictureStart);
    SoundAnalysis sound(streams.soundStart);
    const bool terminal = standardOutputIsTerminal();
    const auto progress = [&](double share) {
        if (terminal) {
            showProgress(out, share);
        }
    };
    const bool decoded = decodeFilm(video, streams, picture, streams.sound ? &sound : nullptr,
                                    progress, stop, problem);
    if (terminal) {
        out << "\n";
    }
    if (!decoded) {
        writeLine(err, "immersa author: " + shown + ": " +
                           (problem.empty() ? std::string("stopped") : problem) + "\n");
        return kExitNothingRead;
    }
    std::vector<Suggestion> suggestions = picture.suggestions(options);
    if (streams.sound) {
        for (Suggestion& s : sound.suggestions(options)) {
            suggestions.push_back(std::move(s));
        }
    }
    const double seconds =
        streams.pictureStart + static_cast<double>(picture.frames()) / streams.framesPerSecond;
    // Written beside the output first and moved over it at the end: a failure leaves nothing, and
    // a replaced description is never half overwritten.
    fs::path partial = outputPath;
    partial += ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (file) {
            writeSuggestions(videoPath.filename().u8string(), seconds, suggestions, file);
            file.close();
        }
        if (!file) {
            fs::remove(partial, error);
            writeLine(err,
                      "immersa author: cannot write " + terminalText(partial.u8string()) + "\n");
            return kExitNothingRead;
        }
    }
    fs::rename(partial, outputPath, error);
    if (error) {
        fs::remove(partial, error);
        writeLine(err, "immersa author: cannot write " + terminalText(output) + "\n");
        return kExitNothingRead;
    }
    std::size_t counts[4] = {0, 0, 0, 0};
    for (const Suggestion& s : suggestions) {
        ++counts[static_cast<int>(s.kind)];
    }
    writeLine(out, "Wrote " + terminalText(output) + " from " + fixedDecimal(seconds, 1) +
                       " s of film: " + counted(counts[0], "light colour", "light colours") + ", " +
                       counted(counts[1], "flash", "flashes") + ", " +
                       counted(counts[2], "wind", "winds") + ", " +
                       counted(counts[3], "vibration", "vibrations") + "\n");
    return kExitSuccess;
}

int runAuthor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const platform::StopSignals stops;
    std::vector<OptionDefinition> definitions = {{"-o", true}, {"--force", false}};
    for (const NumberOption& option : kNumberOptions) {
        definitions.push_back({option.name, true});
    }
    Arguments parsed;
    std::string problem = parseArguments(args, definitions, parsed);
    AuthorOptions options;
    if (problem.empty()) {
        if (parsed.positional.empty()) {
            problem = "no VIDEO given";
        } else if (parsed.positional.size() != 1) {
            problem = "more than one VIDEO given";
        }
    }
    for (const NumberOption& option : kNumberOptions) {
        if (!problem.empty() || !parsed.has(option.name)) {
            continue;
        }
        double value = 0.0;
        const std::string& text = parsed.options[option.name];
        if (!readDecimal(text, value) || value < option.lowest || value > option.highest) {
            problem = std::string(option.name) + " needs a number from " +
                      shortestDecimal(option.lowest) + " to " + shortestDecimal(option.highest) +
                      ", not " + text;
        } else {
            options.*option.field = value;
        }
    }
    if (!problem.empty()) {
        err << "immersa author: " << problem << "\n" << kAuthorUsage;
        return kExitUsage;
    }
    const std::string& video = parsed.positional[0];
    const std::string output =
        parsed.has("-o") ? parsed.options["-o"] : sidecarCandidates(video).front();
    return authorFilm(video, output, parsed.has("--force"), options, stops.requested(), out, err);
}

}  // namespace immersa::tool
