// `immersa play FILE`: construct a facade, load, then report the media time every tenth of a
// second along the wall clock (or at once with --step), showing progress and device errors. With
// --frames it also hands raw video frames to automatic colour, each at its own media time.
#include "commands/PlayCommand.h"

#include "commands/CommandLine.h"
#include "commands/Installation.h"
#include "media/FrameFeeder.h"
#include "platform/OwnProgram.h"
#include "platform/StopSignals.h"
#include "platform/Terminal.h"
#include "players/Follower.h"
#include "text/NumberText.h"
#include "text/TerminalText.h"

#include <immersa/Immersa.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

namespace immersa::tool {

const char* const kPlayUsage =
    "usage: immersa play [--speed X] [--step] [--until SECONDS]\n"
    "                    [--frames FILE|- --frame-size WxH [--pixel-format NAME] [--fps N]\n"
    "                     [--threaded]] FILE | [--list] URL NAME\n"
    "  Loads FILE, an SEM document, or the document NAME at the http:// or https:// base URL\n"
    "  (with --list: the file of the server's folder listing whose name contains NAME), and plays\n"
    "  it through the installed device drivers: the media time goes to the drivers ten times a\n"
    "  second, from 0 to the end of the last effect.\n"
    "  --speed X           play X times faster (X > 0; default 1)\n"
    "  --step              hand on every tenth of a second at once, without waiting\n"
    "  --until SECONDS     stop at this media time instead\n"
    "  Automatic colour from a video, for a description that asks for it:\n"
    "  --frames FILE|-     raw frames, row after row without padding, from FILE or standard\n"
    "                      input (as `ffmpeg -f rawvideo -pix_fmt rgb24 -` writes them); frame\n"
    "                      n goes to the light drivers at media time n / fps\n"
    "  --frame-size WxH    the frames' width and height in pixels (1 to 16384 each)\n"
    "  --pixel-format NAME rgb24, rgba, argb, bgr24 or bgra (default rgb24)\n"
    "  --fps N             frames per second of the video (N > 0; default 25)\n"
    "  --threaded          compute the colours on threads of their own\n"
    "  The drivers come from \"plugins.csv\" in the working directory or in the folder named by\n"
    "  IMMERSA, else from the tool's own installation folder.\n"
    "  Ctrl-C, SIGHUP, SIGQUIT and SIGTERM stop the play, as does a closed output; the devices\n"
    "  are switched off at every end.\n"
    "  Exit status: 0 played, 1 the description did not load, 2 bad arguments, 130 stopped.\n";

namespace {

constexpr int kExitInterrupted = 130;

// A number of seconds (or a factor): finite and positive, or with allowZero also 0.
bool parseSeconds(const std::string& text, bool allowZero, double& value) {
    return readDecimal(text, value) && (value > 0 || (allowZero && value == 0));
}

std::string seconds(double value) {
    return fixedDecimal(value, 1);
}

struct PlayOptions {
    std::string path;  // what is played, for the messages: the file, or URL and name
    std::string url;   // a web server's base URL, or empty for a file
    std::string name;
    bool listMode = false;
    double speed = 1.0;
    bool step = false;
    bool hasUntil = false;
    double until = 0.0;
    std::string frames;  // empty: no frames
    unsigned int frameWidth = 0;
    unsigned int frameHeight = 0;
    const FrameFormat* pixelFormat = frameFormatNamed("rgb24");
    double fps = 25.0;
    bool threaded = false;
};

// The options of --frames; returns what is wrong, or an empty text.
std::string readFrameOptions(Arguments& parsed, PlayOptions& options) {
    if (!parsed.has("--frames")) {
        for (const char* name : {"--frame-size", "--pixel-format", "--fps", "--threaded"}) {
            if (parsed.has(name)) {
                return std::string(name) + " needs --frames";
            }
        }
        return "";
    }
    options.frames = parsed.options["--frames"];
    if (options.frames.empty()) {
        return "--frames needs a file, or - for standard input";
    }
    if (!parsed.has("--frame-size")) {
        return "--frames needs --frame-size";
    }
    if (!parseFrameSize(parsed.options["--frame-size"], options.frameWidth, options.frameHeight)) {
        return "--frame-size needs WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxFrameSide) +
               ", not " + parsed.options["--frame-size"];
    }
    if (parsed.has("--pixel-format")) {
        options.pixelFormat = frameFormatNamed(parsed.options["--pixel-format"]);
        if (options.pixelFormat == nullptr) {
            return "--pixel-format needs rgb24, rgba, argb, bgr24 or bgra, not " +
                   parsed.options["--pixel-format"];
        }
    }
    if (parsed.has("--fps") && !parseSeconds(parsed.options["--fps"], false, options.fps)) {
        return "--fps needs a number greater than 0, not " + parsed.options["--fps"];
    }
    options.threaded = parsed.has("--threaded");
    return "";
}

// What became of the frames handed to automatic colour.
struct FrameCounts {
    long taken = 0;    // processed at once, or copied for the colour threads
    long dropped = 0;  // the colour threads were still busy with an earlier frame
};

// Fills options from args; returns what is wrong, or an empty text.
std::string readOptions(const std::vector<std::string>& args, PlayOptions& options) {
    Arguments parsed;
    std::string problem = parseArguments(args,
                                         {{"--speed", true},
                                          {"--step", false},
                                          {"--until", true},
                                          {"--frames", true},
                                          {"--frame-size", true},
                                          {"--pixel-format", true},
                                          {"--fps", true},
                                          {"--threaded", false},
                                          {"--list", false}},
                                         parsed);
    if (!problem.empty()) {
        return problem;
    }
    bool fromServer = false;
    problem = checkDescriptionWords(parsed, fromServer);
    if (!problem.empty()) {
        return problem;
    }
    options.path = parsed.positional[0];
    if (fromServer) {
        options.url = parsed.positional[0];
        options.name = parsed.positional[1];
        options.listMode = parsed.has("--list");
        options.path = options.listMode ? options.url + " (listed: " + options.name + ")"
                                        : options.url + options.name;
    }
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
    return readFrameOptions(parsed, options);
}

}  // namespace

int runPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PlayOptions options;
    const std::string problem = readOptions(args, options);
    if (!problem.empty()) {
        err << "immersa play: " << problem << "\n" << kPlayUsage;
        return kExitUsage;
    }
    std::unique_ptr<FrameFeeder> feeder;
    if (!options.frames.empty()) {
        std::string openProblem;
        feeder = FrameFeeder::open(options.frames,
                                   std::size_t{options.frameWidth} * options.frameHeight *
                                       options.pixelFormat->bytesPerPixel,
                                   openProblem);
        if (feeder == nullptr) {
            err << "immersa play: " << openProblem << "\n" << kPlayUsage;
            return kExitUsage;
        }
    }
    useOwnInstallationFolder();
    const platform::StopSignals stops;  // outlives the facade: its drivers end on every stop
    // A closed output (`immersa play ... | head -1`) ends the play like a signal does.
    const auto interrupted = [&] { return stops.requested() || !out || standardOutputClosed(); };

    nameTheDescriptionForDrivers(options.url.empty()
                                     ? std::filesystem::path(options.path).filename().string()
                                     : options.name);
    // Automatic colour is the description's to ask for; the frame size is fixed from here on.
    Immersa facade(options.threaded, false, false, options.frameWidth, options.frameHeight);
    const int loaded =
        options.url.empty()
            ? facade.loadSEMFromDisk(options.path.c_str())
            : facade.loadSEMHTTP(options.url.c_str(), options.name.c_str(), options.listMode);
    if (loaded != 0) {
        writeLine(err, "immersa play: no effects could be loaded from " +
                           terminalText(options.path) + "\n");
        return kExitNothingRead;
    }
    if (feeder != nullptr && !facade.isAutoColor()) {
        writeLine(err, "immersa play: " + terminalText(options.path) +
                           " does not ask for automatic colour; the frames are not used\n");
        feeder.reset();
    }
    const double total = options.hasUntil ? options.until : facade.getEffectsEndTime();
    facade.setVideoLength(total);
    std::string playing = "Playing " + terminalText(options.path) + " (" + seconds(total) + " s";
    if (!options.step && options.speed != 1.0) {
        playing += " at " + shortestDecimal(options.speed) + "x";
    }
    writeLine(out, playing + ")\n");

    const bool terminal = standardOutputIsTerminal();
    const auto start = std::chrono::steady_clock::now();
    const auto waitFor = [&](double mediaTime) {
        if (!options.step) {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(mediaTime / options.speed)));
        }
    };
    const long lastTenth = std::lround(total * 10.0);
    long ticksThatPlayed = 0;
    long tenth = 0;
    FrameCounts frames;
    bool framesLeft = feeder != nullptr;
    for (; tenth <= lastTenth && !interrupted(); ++tenth) {
        const double mediaTime = static_cast<double>(tenth) / 10.0;
        // The frames shown up to this tick, each at its own time: frame n at n / fps.
        while (framesLeft && !interrupted()) {
            const double frameTime = static_cast<double>(feeder->framesRead()) / options.fps;
            if (frameTime > mediaTime) {
                break;
            }
            waitFor(frameTime);
            framesLeft = feeder->next();
            if (framesLeft) {
                const int result =
                    facade.lightFromPicture(feeder->frame(), options.pixelFormat->code);
                (result == 4 ? frames.dropped : frames.taken)++;
            }
        }
        waitFor(mediaTime);
        if (facade.playEffectAtTimeAbs(mediaTime)) {
            ++ticksThatPlayed;
        }
        _pair errors{};
        facade.getDeviceErrorMessages(errors);
        for (int i = 0; i < errors.messageCount; ++i) {
            if (terminal) {
                writeLine(out, "\r\033[K");  // the error goes above the progress line
            }
            writeLine(err, "device error at " + seconds(mediaTime) +
                               " s: " + terminalText(errors.messages[i]) + "\n");
        }
        if (terminal) {
            writeLine(out, "\r" + seconds(mediaTime) + " s / " + seconds(total) + " s");
        }
    }
    // The room is dark after a play as after following a video: a driver keeps its last state
    // until it is told otherwise.
    facade.activateAllDevices(false);
    if (terminal) {
        writeLine(out, "\n");
    }
    if (feeder != nullptr && !feeder->readProblem().empty()) {
        writeLine(err, "immersa play: cannot read frames from " + terminalText(options.frames) +
                           ": " + feeder->readProblem() + "\n");
    } else if (feeder != nullptr && feeder->leftoverBytes() != 0) {
        writeLine(err, "immersa play: the frames end with " +
                           std::to_string(feeder->leftoverBytes()) +
                           " bytes, less than a frame; they were not used\n");
    }
    if (interrupted()) {
        writeLine(out, "Interrupted at " + seconds(static_cast<double>(tenth - 1) / 10.0) + " s\n");
        return kExitInterrupted;
    }
    writeLine(out, "Played " + seconds(total) + " s: " + std::to_string(lastTenth + 1) +
                       " ticks, effects played at " + std::to_string(ticksThatPlayed) +
                       " of them\n");
    if (feeder != nullptr) {
        writeLine(out, "Frames: " + std::to_string(feeder->framesRead()) + " read, " +
                           std::to_string(frames.taken) + " taken, " +
                           std::to_string(frames.dropped) + " dropped\n");
    }
    return kExitSuccess;
}

}  // namespace immersa::tool
