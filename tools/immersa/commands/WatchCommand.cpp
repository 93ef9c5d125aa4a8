// `immersa watch`: mpv as a child process on a private socket, followed until it ends.
#include "commands/WatchCommand.h"

#include "commands/CommandLine.h"
#include "commands/FollowCommand.h"
#include "platform/ChildProcess.h"
#include "platform/LocalSocket.h"
#include "platform/StopSignals.h"
#include "text/TerminalText.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace immersa::tool {

const char* const kWatchUsage =
    "usage: immersa watch [--offset SECONDS] VIDEO [DESCRIPTION | [--list] URL NAME]\n"
    "                     [-- MPV-OPTIONS...]\n"
    "  Plays VIDEO in mpv with its effects: starts mpv, follows it, and ends when mpv ends.\n"
    "  MPV-OPTIONS go to mpv as they are (for example -- --fullscreen). mpv leaves the\n"
    "  terminal to immersa; control it in its window.\n";

namespace {

// How long mpv may take to open its socket, and to end after its socket closed.
constexpr int kStartMilliseconds = 10000;
constexpr int kEndMilliseconds = 5000;

// The socket's client, once mpv has opened it; null (with the message written) when mpv ended
// first or never opened it.
std::unique_ptr<MpvClient> connectToStartedMpv(platform::ChildProcess& mpv,
                                               const std::string& socket,
                                               const std::atomic<bool>& stop, std::ostream& err) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMilliseconds);
    std::string problem;
    while (std::chrono::steady_clock::now() < deadline) {
        if (stop) {
            return nullptr;  // the caller ends mpv
        }
        int status = 0;
        if (mpv.waitForExit(0, status)) {
            writeLine(err, "immersa watch: mpv ended before it opened its socket (exit status " +
                               std::to_string(status) + ")\n");
            return nullptr;
        }
        std::unique_ptr<MpvClient> client = MpvClient::connect(socket, 2000, problem);
        if (client != nullptr) {
            return client;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    writeLine(err, "immersa watch: mpv did not open its socket within " +
                       std::to_string(kStartMilliseconds / 1000) + " s (" + problem + ")\n");
    return nullptr;
}

}  // namespace

int runWatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const platform::StopSignals stops;  // outlives the facade and mpv: both end on every stop
    const auto separator = std::find(args.begin(), args.end(), "--");
    const std::vector<std::string> ownArgs(args.begin(), separator);
    const std::vector<std::string> mpvOptions(separator == args.end() ? args.end() : separator + 1,
                                              args.end());
    std::string video;
    FollowRequest request;
    std::string problem = readFollowArguments(ownArgs, "VIDEO", video, request);
    if (!problem.empty()) {
        err << "immersa watch: " << problem << "\n" << kWatchUsage << kFollowOptionsHelp;
        return kExitUsage;
    }
    const auto ownSocket = std::find_if(mpvOptions.begin(), mpvOptions.end(), [](const auto& o) {
        return o.rfind("--input-ipc-server", 0) == 0;
    });
    if (ownSocket != mpvOptions.end()) {
        err << "immersa watch: " << *ownSocket
            << " cannot go to mpv: immersa watch gives mpv a private socket of its own (to follow "
               "an mpv on a socket of yours, start it yourself and use immersa follow SOCKET)\n";
        return kExitUsage;
    }
    std::error_code error;
    if (!isWebAddress(video) && !std::filesystem::is_regular_file(video, error)) {
        err << "immersa watch: no video at " << terminalText(video) << "\n";
        return kExitCannotFollow;
    }
    std::unique_ptr<Immersa> facade = makeFollowFacade(request, "watch", err);
    if (facade == nullptr) {
        return kExitCannotFollow;
    }
    platform::PrivateSocketPath socket;
    if (socket.path().empty()) {
        writeLine(err, "immersa watch: " + socket.problem() + "\n");
        return kExitCannotFollow;
    }
    std::vector<std::string> argv = {"mpv", "--input-ipc-server=" + socket.path(), "--no-terminal"};
    argv.insert(argv.end(), mpvOptions.begin(), mpvOptions.end());
    argv.insert(argv.end(), {"--", video});
    bool notFound = false;
    std::unique_ptr<platform::ChildProcess> mpv = platform::ChildProcess::start(
        argv, platform::ChildStream::Inherit, platform::ChildStream::Inherit, notFound, problem);
    if (mpv == nullptr) {
        writeLine(err, "immersa watch: cannot start mpv: " + problem +
                           (notFound ? " (is mpv installed? it must be on PATH)" : "") + "\n");
        return kExitCannotFollow;
    }
    std::unique_ptr<MpvClient> client =
        connectToStartedMpv(*mpv, socket.path(), stops.requested(), err);
    if (client == nullptr) {
        return stops.requested() ? kExitInterruptedFollow : kExitCannotFollow;
    }
    const int followed =
        followUntilDone(*facade, *client, request, "watch", stops.requested(), out, err);
    client.reset();
    if (followed == kExitInterruptedFollow) {
        mpv->requestStop();
    }
    int mpvStatus = 0;
    if (!mpv->waitForExit(kEndMilliseconds, mpvStatus)) {
        writeLine(err, "immersa watch: mpv did not end within " +
                           std::to_string(kEndMilliseconds / 1000) +
                           " s after closing its socket; it was killed\n");
        return kExitCannotFollow;
    }
    if (followed == kExitInterruptedFollow) {
        return followed;
    }
    if (mpvStatus != 0) {
        writeLine(err,
                  "immersa watch: mpv ended with exit status " + std::to_string(mpvStatus) + "\n");
        return kExitCannotFollow;
    }
    return kExitSuccess;
}

}  // namespace immersa::tool
