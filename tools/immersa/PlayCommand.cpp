// `immersa play FILE`: construct a facade, load, then report the media time every tenth of a
// second along the wall clock (or at once with --step), showing progress and device errors.
#include "PlayCommand.h"

#include "CommandLine.h"
#include "Installation.h"
#include "Terminal.h"

#include "description/SemReader.h"

#include <immersa/Immersa.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace immersa::tool {

const char* const kPlayUsage =
    "usage: immersa play [--speed X] [--step] [--until SECONDS] FILE\n"
    "  Loads FILE, an SEM document, and plays it through the installed device drivers: the\n"
    "  media time goes to the drivers ten times a second, from 0 to the end of the last effect.\n"
    "  --speed X        play X times faster (X > 0; default 1)\n"
    "  --step           hand on every tenth of a second at once, without waiting\n"
    "  --until SECONDS  stop at this media time instead\n"
    "  The drivers come from \"plugins.csv\" in the working directory or in the folder named by\n"
    "  IMMERSA, else from the tool's own installation folder.\n"
    "  Exit status: 0 played, 1 the description did not load, 2 bad arguments.\n";

namespace {

constexpr int kExitInterrupted = 130;

std::atomic<bool> interrupted{false};

void onInterrupt(int) {
    interrupted = true;
}

// A number of seconds (or a factor): finite and positive, or with allowZero also 0.
bool parseSeconds(const std::string& text, bool allowZero, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value) &&
           (value > 0 || (allowZero && value == 0));
}

// The media time at which the last effect ends: its time plus its "duration".
double endOfLastEffect(const std::string& path) {
    SilencedStandardError quiet;  // the facade's load has already said what was wrong
    SemDocument doc;
    double end = 0.0;
    for (const auto& effect : readSemFile(doc, path.c_str())) {
        const double duration = std::strtod(effect->getAttribute("duration").c_str(), nullptr);
        end = std::max(end, effect->time + std::max(duration, 0.0));
    }
    return end;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

struct PlayOptions {
    std::string path;
    double speed = 1.0;
    bool step = false;
    bool hasUntil = false;
    double until = 0.0;
};

// Fills options from args; returns what is wrong, or an empty text.
std::string readOptions(const std::vector<std::string>& args, PlayOptions& options) {
    Arguments parsed;
    const std::string problem =
        parseArguments(args, {{"--speed", true}, {"--step", false}, {"--until", true}}, parsed);
    if (!problem.empty()) {
        return problem;
    }
    if (parsed.positional.size() != 1) {
        return parsed.positional.empty() ? "no FILE given" : "more than one FILE given";
    }
    options.path = parsed.positional[0];
    options.step = parsed.has("--step");
    if (parsed.has("--speed") && !parseSeconds(parsed.options["--speed"], false, options.speed)) {
        return "--speed needs a number greater than 0, not " + parsed.options["--speed"];
    }
    if (parsed.has("--until")) {
        options.hasUntil = true;
        if (!parseSeconds(parsed.options["--until"], true, options.until)) {
            return "--until needs a number of seconds of at least 0, not " +
                   parsed.options["--until"];
        }
    }
    return "";
}

}  // namespace

int runPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PlayOptions options;
    const std::string problem = readOptions(args, options);
    if (!problem.empty()) {
        err << "immersa play: " << problem << "\n" << kPlayUsage;
        return kExitUsage;
    }
    useOwnInstallationFolder();

    Immersa facade(false, false, false, 0, 0);
    if (facade.loadSEMFromDisk(options.path.c_str()) != 0) {
        err << "immersa play: no effects could be loaded from " << options.path << "\n";
        return kExitNothingRead;
    }
    const double total = options.hasUntil ? options.until : endOfLastEffect(options.path);
    facade.setVideoLength(total);
    out << "Playing " << options.path << " (" << seconds(total) << " s";
    if (!options.step && options.speed != 1.0) {
        out << " at " << options.speed << "x";
    }
    out << ")\n" << std::flush;

    const bool terminal = standardOutputIsTerminal();
    const auto previousHandler = std::signal(SIGINT, onInterrupt);
    const auto start = std::chrono::steady_clock::now();
    const long lastTenth = std::lround(total * 10.0);
    long ticksThatPlayed = 0;
    long tenth = 0;
    for (; tenth <= lastTenth && !interrupted; ++tenth) {
        const double mediaTime = static_cast<double>(tenth) / 10.0;
        if (!options.step) {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(mediaTime / options.speed)));
        }
        if (facade.playEffectAtTimeAbs(mediaTime)) {
            ++ticksThatPlayed;
        }
        _pair errors{};
        facade.getDeviceErrorMessages(errors);
        for (int i = 0; i < errors.messageCount; ++i) {
            if (terminal) {
                out << "\r\033[K" << std::flush;  // the error goes above the progress line
            }
            err << "device error at " << seconds(mediaTime) << " s: " << errors.messages[i] << "\n"
                << std::flush;
        }
        if (terminal) {
            out << "\r" << seconds(mediaTime) << " s / " << seconds(total) << " s" << std::flush;
        }
    }
    std::signal(SIGINT, previousHandler);
    if (terminal) {
        out << "\n";
    }
    if (interrupted) {
        out << "Interrupted at " << seconds(static_cast<double>(tenth - 1) / 10.0) << " s\n";
        return kExitInterrupted;
    }
    out << "Played " << seconds(total) << " s: " << (lastTenth + 1) << " ticks, effects played at "
        << ticksThatPlayed << " of them\n";
    return kExitSuccess;
}

}  // namespace immersa::tool
