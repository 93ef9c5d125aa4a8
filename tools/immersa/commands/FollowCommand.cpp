// `immersa follow`: argument reading, the facade with its description, the signal-aware loop.
#include "commands/FollowCommand.h"

#include "commands/CommandLine.h"
#include "commands/Installation.h"
#include "platform/StopSignals.h"
#include "platform/Terminal.h"
#include "players/Follower.h"
#ifdef IMMERSA_ROOM_MQTT
#include "show/ShowPublisher.h"
#endif
#include "players/PlayerAddress.h"
#include "text/NumberText.h"
#include "text/TerminalText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace immersa::tool {

const char* const kFollowOptionsHelp =
    "  --offset SECONDS  shift the effects against the picture (positive: effects later)\n"
    "  --list            with a URL: the file of the server's folder listing whose name\n"
    "                    contains NAME\n"
    "  --publish mqtt://BROKER[:PORT]/TOPIC\n"
    "                    publish the show (the description, its media time, pauses, seeks,\n"
    "                    speed and end) for `immersa room play --subscribe` on other machines\n"
    "  Without a DESCRIPTION the one beside each video is played: for movie.mkv the first of\n"
    "  movie.sem.xml, movie.xml and movie.txt (a pre-loader file) in the video's folder.\n"
    "  A description that asks for automatic colour gets it from the video itself (decoded a\n"
    "  second time by ffmpeg). The room is switched off when a video ends or the player quits, "
    "and\n"
    "  when the command is stopped: Ctrl-C, SIGHUP, SIGQUIT, SIGTERM or a closed output\n"
    "  (exit status 130).\n";

const char* const kFollowUsage =
    "usage: immersa follow [--offset SECONDS] [--publish mqtt://BROKER/TOPIC] PLAYER\n"
    "                      [DESCRIPTION | [--list] URL NAME]\n"
    "  Plays effects in step with a running player: it follows the player's position, pauses,\n"
    "  seeks and speed, and the videos of its playlist. PLAYER is one of\n"
    "    mpv:SOCKET (or SOCKET)  mpv started with --input-ipc-server=SOCKET\n"
    "    vlc://HOST:PORT         VLC started with --extraintf oldrc --rc-host HOST:PORT\n"
    "                            (its remote control; default port 4212)\n"
    "    vlc+http://:PASSWORD@HOST:PORT\n"
    "                            VLC started with --extraintf http --http-password PASSWORD\n"
    "                            (its web interface; default port 8080)\n"
    "    kodi://HOST:PORT        Kodi with remote control allowed (JSON-RPC; default 9090)\n";

std::string readFollowArguments(const std::vector<std::string>& args, const char* firstName,
                                bool withPlayerOption, std::string& first, FollowRequest& request) {
    Arguments parsed;
    std::vector<OptionDefinition> definitions = {
        {"--offset", true}, {"--list", false}, {"--publish", true}};
    if (withPlayerOption) {
        definitions.push_back({"--player", true});
    }
    const std::string problem = parseArguments(args, definitions, parsed);
    if (!problem.empty()) {
        return problem;
    }
    if (parsed.has("--player")) {
        request.player = parsed.options.at("--player");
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
    const auto publish = options.find("--publish");
    if (publish != options.end()) {
        request.publish = publish->second;
        if (descriptionWords.empty()) {
            return "--publish needs the DESCRIPTION: the rooms load it too";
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
    nameTheDescriptionForDrivers(
        request.url.empty() ? std::filesystem::path(request.description).filename().string()
                            : request.name);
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

#ifdef IMMERSA_ROOM_MQTT
// What the rooms load: a file's text when it is small, else its path; a server's address.
ShowDescription showDescriptionOf(const FollowRequest& request) {
    ShowDescription description;
    if (!request.url.empty()) {
        description.url = request.url;
        description.name = request.name;
        description.listMode = request.listMode;
        return description;
    }
    std::ifstream file(request.description, std::ios::binary);
    std::string content(kInlineDescriptionBytes + 1, '\0');
    file.read(&content[0], static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    if (!content.empty() && content.size() <= kInlineDescriptionBytes) {
        description.content = std::move(content);
    } else {
        description.path = request.description;
    }
    return description;
}

#endif

int followUntilDone(Immersa& facade, Player& player, const FollowRequest& request,
                    const char* command, const std::atomic<bool>& stop, std::ostream& out,
                    std::ostream& err) {
    FollowSettings settings;
    settings.descriptionGiven = request.descriptionGiven();
    settings.offset = request.offset;
    settings.statusLine = standardOutputIsTerminal();
    settings.command = command;
    settings.outputIsStandard = true;
#ifdef IMMERSA_ROOM_MQTT
    ShowPublisher publisher;  // outlives the follower, which may tell it of the end
#endif
    Follower follower(facade, player, settings, out, err);
#ifdef IMMERSA_ROOM_MQTT
    if (!request.publish.empty()) {
        std::string problem;
        ShowAddress address;
        const std::string prefix = std::string("immersa ") + command + ": ";
        if (!readShowAddress(request.publish, address, problem) ||
            !publisher.start(
                address, showDescriptionOf(request),
                [&err, prefix](const std::string& message) {
                    writeLine(err, prefix + terminalText(message) + "\n");
                },
                problem)) {
            writeLine(err, prefix + terminalText(problem) + "\n");
            return kExitCannotFollow;
        }
        follower.observeShow(
            [&publisher](const Follower::ShowState& state) { publisher.publish(state); });
    }
#else
    if (!request.publish.empty()) {
        writeLine(err, std::string("immersa ") + command +
                           ": --publish: this build has no MQTT (libmosquitto)\n");
        return kExitCannotFollow;
    }
#endif
    return follower.run(stop);
}

int runFollow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const platform::StopSignals stops;  // outlives the facade: its drivers end on every stop
    std::string playerText;
    FollowRequest request;
    std::string problem = readFollowArguments(args, "PLAYER", false, playerText, request);
    PlayerAddress address;
    if (problem.empty()) {
        problem = readPlayerAddress(playerText, address);
    }
    if (!problem.empty()) {
        err << "immersa follow: " << terminalText(problem) << "\n"
            << kFollowUsage << kFollowOptionsHelp;
        return kExitUsage;
    }
    std::unique_ptr<Player> player = connectPlayer(address, 2000, problem);
    if (player == nullptr) {
        err << "immersa follow: " << terminalText(problem) << "\n";
        if (address.kind == PlayerAddress::Kind::Mpv) {
            err << "  (start mpv with --input-ipc-server=" << terminalText(address.socket)
                << ", or use immersa watch)\n";
        }
        return kExitCannotFollow;
    }
    std::unique_ptr<Immersa> facade = makeFollowFacade(request, "follow", err);
    if (facade == nullptr) {
        return kExitCannotFollow;
    }
    return followUntilDone(*facade, *player, request, "follow", stops.requested(), out, err);
}

}  // namespace immersa::tool
