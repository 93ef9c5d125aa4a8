// `immersa watch`: mpv (or VLC) as a child process on a private control socket, followed until it
// ends.
#include "commands/WatchCommand.h"

#include "commands/AuthorCommand.h"
#include "commands/CommandLine.h"
#include "commands/FollowCommand.h"
#include "media/SidecarDescription.h"
#include "platform/ChildProcess.h"
#include "platform/LocalSocket.h"
#include "platform/StopSignals.h"
#include "platform/TcpSocket.h"
#include "players/mpv/MpvPlayer.h"
#include "players/vlc/VlcRemotePlayer.h"
#include "text/TerminalText.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <system_error>
#include <thread>

namespace immersa::tool {

const char* const kWatchUsage =
    "usage: immersa watch [--player mpv|vlc] [--offset SECONDS] [--author] VIDEO\n"
    "                     [DESCRIPTION | [--list] URL NAME] [-- PLAYER-OPTIONS...]\n"
    "  Plays VIDEO in mpv (or VLC) with its effects: starts the player, follows it, and ends\n"
    "  when the player ends.\n"
    "  --author  first make VIDEO's sidecar description with immersa author when it has none\n"
    "            (when it has one, asks before replacing it)\n"
    "  PLAYER-OPTIONS go to the player as they are (for example -- --fullscreen). The player\n"
    "  leaves the terminal to immersa; control it in its window.\n";

namespace {

// How long the player may take to open its control socket, and to end after it closed.
constexpr int kStartMilliseconds = 10000;
constexpr int kEndMilliseconds = 5000;

using Connector = std::function<std::unique_ptr<Player>(std::string& problem)>;

// The player's client, once the player has opened its control socket; null (with the message
// written) when the player ended first or never opened it.
std::unique_ptr<Player> connectToStartedPlayer(platform::ChildProcess& child,
                                               const std::string& program, const Connector& connect,
                                               const std::atomic<bool>& stop, std::ostream& err) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMilliseconds);
    std::string problem;
    while (std::chrono::steady_clock::now() < deadline) {
        if (stop) {
            return nullptr;  // the caller ends the player
        }
        int status = 0;
        if (child.waitForExit(0, status)) {
            writeLine(err, "immersa watch: " + program +
                               " ended before it opened its control socket (exit status " +
                               std::to_string(status) + ")\n");
            return nullptr;
        }
        std::unique_ptr<Player> player = connect(problem);
        if (player != nullptr) {
            return player;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    writeLine(err, "immersa watch: " + program + " did not open its control socket within " +
                       std::to_string(kStartMilliseconds / 1000) + " s (" + problem + ")\n");
    return nullptr;
}

// --author: the sidecar made from the film when there is none; when there is one, replaced only
// when the user says so. Returns 0 to go on watching, else the exit status.
int authorSidecar(const std::string& video, const std::atomic<bool>& stop, std::ostream& out,
                  std::ostream& err) {
    const std::string target = sidecarCandidates(video).front();
    const SidecarDescription existing = findSidecar(video);
    bool replace = false;
    if (!existing.path.empty()) {
        out << terminalText(video) << " has the description " << terminalText(existing.path)
            << " already. Replace it with suggestions made from the film? [y/N] " << std::flush;
        std::string answer;
        std::getline(std::cin, answer);
        if (answer != "y" && answer != "Y" && answer != "yes") {
            writeLine(out, "Kept " + terminalText(existing.path) + "\n");
            return kExitSuccess;
        }
        replace = true;
    }
    return authorFilm(video, target, replace, AuthorOptions(), stop, out, err);
}

// The option of the player's own that watch sets itself, if options hold it.
std::string ownOptionIn(const std::vector<std::string>& options, const std::string& player) {
    const std::vector<std::string> own =
        player == "mpv" ? std::vector<std::string>{"--input-ipc-server"}
                        : std::vector<std::string>{"--rc-host", "--extraintf", "--rc-unix"};
    for (const std::string& option : options) {
        for (const std::string& name : own) {
            if (option.rfind(name, 0) == 0) {
                return option;
            }
        }
    }
    return "";
}

}  // namespace

int runWatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const platform::StopSignals stops;  // outlives the facade and the player: both end on a stop
    const auto separator = std::find(args.begin(), args.end(), "--");
    std::vector<std::string> ownArgs(args.begin(), separator);
    const auto authorFlag = std::find(ownArgs.begin(), ownArgs.end(), "--author");
    const bool author = authorFlag != ownArgs.end();
    if (author) {
        ownArgs.erase(authorFlag);
    }
    const std::vector<std::string> playerOptions(
        separator == args.end() ? args.end() : separator + 1, args.end());
    std::string video;
    FollowRequest request;
    std::string problem = readFollowArguments(ownArgs, "VIDEO", true, video, request);
    const std::string playerName = request.player.empty() ? "mpv" : request.player;
    if (problem.empty() && playerName != "mpv" && playerName != "vlc") {
        problem = "--player is mpv or vlc, not " + terminalText(playerName);
    }
    if (problem.empty() && author && (request.descriptionGiven() || isWebAddress(video))) {
        problem =
            "--author makes the description beside a video file: give neither a "
            "DESCRIPTION nor a URL with it";
    }
    if (!problem.empty()) {
        err << "immersa watch: " << problem << "\n" << kWatchUsage << kFollowOptionsHelp;
        return kExitUsage;
    }
    const std::string ownOption = ownOptionIn(playerOptions, playerName);
    if (!ownOption.empty()) {
        err << "immersa watch: " << terminalText(ownOption) << " cannot go to " << playerName
            << ": immersa watch gives " << playerName
            << " a private socket of its own (to follow a player on a socket of yours, "
               "start it yourself and use immersa follow)\n";
        return kExitUsage;
    }
    std::error_code error;
    if (!isWebAddress(video) && !std::filesystem::is_regular_file(video, error)) {
        err << "immersa watch: no video at " << terminalText(video) << "\n";
        return kExitCannotFollow;
    }
    if (author) {
        const int authored = authorSidecar(video, stops.requested(), out, err);
        if (authored != kExitSuccess) {
            return authored;
        }
    }
    std::unique_ptr<Immersa> facade = makeFollowFacade(request, "watch", err);
    if (facade == nullptr) {
        return kExitCannotFollow;
    }
    platform::PrivateSocketPath socket;
    std::vector<std::string> argv;
    Connector connect;
    if (playerName == "mpv") {
        if (socket.path().empty()) {
            writeLine(err, "immersa watch: " + socket.problem() + "\n");
            return kExitCannotFollow;
        }
        argv = {"mpv", "--input-ipc-server=" + socket.path(), "--no-terminal"};
        argv.insert(argv.end(), playerOptions.begin(), playerOptions.end());
        argv.insert(argv.end(), {"--", video});
        connect = [&socket](std::string& reason) -> std::unique_ptr<Player> {
            std::unique_ptr<MpvClient> client = MpvClient::connect(socket.path(), 2000, reason);
            return client == nullptr ? nullptr : std::make_unique<MpvPlayer>(std::move(client));
        };
    } else {
        // VLC's remote control on a loopback port of its own; VLC serves one client at a time,
        // and the follower is the first.
        const int port = platform::TcpSocket::freeLoopbackPort(problem);
        if (port == 0) {
            writeLine(err, "immersa watch: " + problem + "\n");
            return kExitCannotFollow;
        }
        argv = {"vlc",
                "--extraintf",
                "oldrc",
                "--rc-host",
                "127.0.0.1:" + std::to_string(port),
                "--rc-fake-tty",
                "--play-and-exit"};
        argv.insert(argv.end(), playerOptions.begin(), playerOptions.end());
        // VLC reads every word as an option or an input: a video named "-x" must not be an option.
        argv.push_back(isWebAddress(video) ? video
                                           : std::filesystem::absolute(video, error).string());
        connect = [port](std::string& reason) -> std::unique_ptr<Player> {
            return VlcRemotePlayer::connect("127.0.0.1", port, 2000, reason);
        };
    }
    bool notFound = false;
    std::unique_ptr<platform::ChildProcess> child = platform::ChildProcess::start(
        argv, platform::ChildStream::Inherit, platform::ChildStream::Inherit, notFound, problem);
    if (child == nullptr) {
        writeLine(err, "immersa watch: cannot start " + argv[0] + ": " + problem +
                           (notFound ? " (is " + argv[0] + " installed? it must be on PATH)" : "") +
                           "\n");
        return kExitCannotFollow;
    }
    std::unique_ptr<Player> player =
        connectToStartedPlayer(*child, argv[0], connect, stops.requested(), err);
    if (player == nullptr) {
        return stops.requested() ? kExitInterruptedFollow : kExitCannotFollow;
    }
    const int followed =
        followUntilDone(*facade, *player, request, "watch", stops.requested(), out, err);
    player.reset();
    if (followed == kExitInterruptedFollow) {
        child->requestStop();
    }
    int status = 0;
    if (!child->waitForExit(kEndMilliseconds, status)) {
        writeLine(err, "immersa watch: " + argv[0] + " did not end within " +
                           std::to_string(kEndMilliseconds / 1000) +
                           " s after closing its control socket; it was killed\n");
        return kExitCannotFollow;
    }
    if (followed == kExitInterruptedFollow) {
        return followed;
    }
    if (status != 0) {
        writeLine(err, "immersa watch: " + argv[0] + " ended with exit status " +
                           std::to_string(status) + "\n");
        return kExitCannotFollow;
    }
    return followed == kExitSuccess ? kExitSuccess : kExitCannotFollow;
}

}  // namespace immersa::tool
