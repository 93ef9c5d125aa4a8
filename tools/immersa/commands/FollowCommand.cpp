// `immersa follow`: argument reading, the facade with its description, the signal-aware loop.
#include "commands/FollowCommand.h"

#include "commands/CommandLine.h"
#include "commands/Installation.h"
#include "platform/StopSignals.h"
#include "platform/Terminal.h"
#include "players/Follower.h"
#include "text/NumberText.h"
#include "text/TerminalText.h"

namespace immersa::tool {

const char* const kFollowOptionsHelp =
    "  --offset SECONDS  shift the effects against the picture (positive: effects later)\n"
    "  --list            with a URL: the file of the server's folder listing whose name\n"
    "                    contains NAME\n"
    "  Without a DESCRIPTION the one beside each video is played: for movie.mkv the first of\n"
    "  movie.sem.xml, movie.xml and movie.txt (a pre-loader file) in the video's folder.\n"
    "  A description that asks for automatic colour gets it from the video itself (decoded a\n"
    "  second time by ffmpeg). The room is switched off when a video ends or mpv quits, and\n"
    "  when the command is stopped: Ctrl-C, SIGHUP, SIGQUIT, SIGTERM or a closed output\n"
    "  (exit status 130).\n";

const char* const kFollowUsage =
    "usage: immersa follow [--offset SECONDS] SOCKET [DESCRIPTION | [--list] URL NAME]\n"
    "  Plays effects in step with a running mpv, started with --input-ipc-server=SOCKET:\n"
    "  it follows mpv's position, pauses, seeks and speed, and the videos of its playlist.\n";

std::string readFollowArguments(const std::vector<std::string>& args, const char* firstName,
                                std::string& first, FollowRequest& request) {
    Arguments parsed;
    const std::string problem =
        parseArguments(args, {{"--offset", true}, {"--list", false}}, parsed);
    if (!problem.empty()) {
        return problem;
    }
    if (parsed.positional.empty()) {
        return std::string("no ") + firstName + " given";
    }
    first = parsed.positional[0];
    const std::map<std::string, std::string>& options = parsed.options;
    const std::vector<std::string> descriptionWords(parsed.positional.begin() + 1,
                                                    parsed.positional.end());
    const auto offset = options.find("--offset");
    if (offset != options.end()) {
        if (!readDecimal(offset->second, request.offset)) {
            return "--offset needs a number of seconds, not " + offset->second;
        }
    }
    const bool fromServer = !descriptionWords.empty() && isWebAddress(descriptionWords[0]);
    if (fromServer) {
        if (descriptionWords.size() != 2) {
            return "a URL needs the NAME of the description after it";
        }
        request.url = descriptionWords[0];
        request.name = descriptionWords[1];
        request.listMode = options.count("--list") != 0;
        return "";
    }
    if (options.count("--list") != 0) {
        return "--list goes with a URL";
    }
    if (descriptionWords.size() > 1) {
        return "more than one DESCRIPTION given";
    }
    if (descriptionWords.size() == 1) {
        request.description = descriptionWords[0];
    }
    return "";
}

std::unique_ptr<Immersa> makeFollowFacade(const FollowRequest& request, const char* command,
                                          std::ostream& err) {
    useOwnInstallationFolder();
    // Direct automatic colour: the frames are small, and the follow loop is the only thread.
    auto facade =
        std::make_unique<Immersa>(false, false, false, kColourFrameWidth, kColourFrameHeight);
    if (!request.descriptionGiven()) {
        return facade;
    }
    const int loaded =
        request.url.empty()
            ? facade->loadSEMFromDisk(request.description.c_str())
            : facade->loadSEMHTTP(request.url.c_str(), request.name.c_str(), request.listMode);
    if (loaded != 0) {
        writeLine(err, std::string("immersa ") + command + ": no effects could be loaded from " +
                           terminalText(request.url.empty() ? request.description
                                                            : request.url + request.name) +
                           "\n");
        return nullptr;
    }
    return facade;
}

int followUntilDone(Immersa& facade, MpvClient& mpv, const FollowRequest& request,
                    const char* command, const std::atomic<bool>& stop, std::ostream& out,
                    std::ostream& err) {
    FollowSettings settings;
    settings.descriptionGiven = request.descriptionGiven();
    settings.offset = request.offset;
    settings.statusLine = standardOutputIsTerminal();
    settings.command = command;
    settings.outputIsStandard = true;
    Follower follower(facade, mpv, settings, out, err);
    return follower.run(stop);
}

int runFollow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const platform::StopSignals stops;  // outlives the facade: its drivers end on every stop
    std::string socket;
    FollowRequest request;
    std::string problem = readFollowArguments(args, "SOCKET", socket, request);
    if (!problem.empty()) {
        err << "immersa follow: " << problem << "\n" << kFollowUsage << kFollowOptionsHelp;
        return kExitUsage;
    }
    std::unique_ptr<MpvClient> mpv = MpvClient::connect(socket, 2000, problem);
    if (mpv == nullptr) {
        err << "immersa follow: " << problem << "\n"
            << "  (start mpv with --input-ipc-server=" << socket << ", or use immersa watch)\n";
        return kExitCannotFollow;
    }
    std::unique_ptr<Immersa> facade = makeFollowFacade(request, "follow", err);
    if (facade == nullptr) {
        return kExitCannotFollow;
    }
    return followUntilDone(*facade, *mpv, request, "follow", stops.requested(), out, err);
}

}  // namespace immersa::tool
