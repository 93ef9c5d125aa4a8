// immersa: the reference host of ImmersaLib. One subcommand per job: `immersa inspect FILE` lists
// what a description holds, `immersa check FILE` its problems, `immersa author VIDEO` suggests
// one from the film, `immersa play FILE` plays it through the installed drivers,
// `immersa analyze FILE` reports on its wind and vibration intensity and flashing,
// `immersa follow PLAYER` and `immersa watch VIDEO` play effects in step with mpv, VLC or Kodi,
// and `immersa room` checks, tests and plays a room's patch.
#include "commands/AnalyzeCommand.h"
#include "commands/AnalyzeFlashes.h"
#include "commands/AuthorCommand.h"
#include "commands/CheckCommand.h"
#include "commands/CommandLine.h"
#include "commands/FollowCommand.h"
#include "commands/InspectCommand.h"
#include "commands/Installation.h"
#include "commands/PlayCommand.h"
#ifdef IMMERSA_ROOM_MQTT
#include "commands/RoomPlayCommand.h"
#endif
#include "commands/RoomCommand.h"
#include "commands/WatchCommand.h"

#include <immersa/Immersa.h>
#include <immersa/Inspection.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: immersa COMMAND [ARGUMENTS]\n"
    "Commands:\n"
    "  inspect [--preload] [--json] FILE | [--list] [--json] URL NAME\n"
    "                                      list the effects of a description\n"
    "  check [--preload] [--json] [--video-length SECONDS] FILE | [--list] URL NAME\n"
    "                                      list the problems of a description, with lines\n"
    "  play [--speed X] [--step] [--until SECONDS] [--frames FILE|- --frame-size WxH ...]\n"
    "       FILE | [--list] URL NAME\n"
    "                                      play a description through the device drivers\n"
    "  analyze [--duration SECONDS] [--plot FILE.svg] FILE\n"
    "                                      report on the wind and vibration intensity\n"
    "  analyze --flashes [--preload] FILE | [--list] URL NAME | --video FILE\n"
    "                                      audit light for hazardous flashing\n"
    "  author [-o DESCRIPTION] [OPTIONS] VIDEO\n"
    "                                      suggest a description made from the film itself\n"
    "  follow [--offset SECONDS] [--publish mqtt://BROKER/TOPIC] PLAYER\n"
    "         [DESCRIPTION | [--list] URL NAME]\n"
    "                                      play effects in step with a running mpv,\n"
    "                                      VLC or Kodi (mpv:SOCKET, vlc://, vlc+http://, kodi://)\n"
    "  watch [--player mpv|vlc] [--offset SECONDS] [--author] VIDEO [DESCRIPTION]\n"
    "        [-- PLAYER-OPTIONS...]\n"
    "                                      watch a video in mpv or VLC with its effects\n"
    "  room check [--json] PATCH [DESCRIPTION] | room test [--step S] [--hold] PATCH [DEVICE...]\n"
    "                                      check a room's patch, or make each device show itself\n"
    "  room play --subscribe mqtt://BROKER/TOPIC PATCH\n"
    "                                      play a published show on a room's patch\n"
    "Options:\n"
    "  --help       this text; `immersa COMMAND --help` describes one command\n"
    "  --version    the ImmersaLib version, and where the drivers are found\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace immersa::tool;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty()) {
        std::cerr << "immersa: no command given\n" << kUsage;
        return kExitUsage;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return kExitSuccess;
    }
    if (command == "--version") {
        // The drivers the commands would play through: the same search, from the same folder.
        useOwnInstallationFolder();
        std::cout << "immersa " << IMMERSA_VERSION_MAJOR << "." << IMMERSA_VERSION_MINOR << "."
                  << IMMERSA_VERSION_PATCH << "\n"
                  << "plug-in list: " << immersa::findInstallation().summary << "\n";
        return kExitSuccess;
    }
    const bool wantsHelp = rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h");
    if (command == "inspect") {
        if (wantsHelp) {
            std::cout << kInspectUsage;
            return kExitSuccess;
        }
        return runInspect(rest, std::cout, std::cerr);
    }
    if (command == "check") {
        if (wantsHelp) {
            std::cout << kCheckUsage;
            return kExitSuccess;
        }
        return runCheck(rest, std::cout, std::cerr);
    }
    if (command == "author") {
        if (wantsHelp) {
            std::cout << kAuthorUsage;
            return kExitSuccess;
        }
        return runAuthor(rest, std::cout, std::cerr);
    }
    if (command == "play") {
        if (wantsHelp) {
            std::cout << kPlayUsage;
            return kExitSuccess;
        }
        return runPlay(rest, std::cout, std::cerr);
    }
    if (command == "analyze") {
        if (wantsHelp) {
            std::cout << kAnalyzeUsage;
            return kExitSuccess;
        }
        if (rest.size() == 2 && rest[0] == "--flashes" &&
            (rest[1] == "--help" || rest[1] == "-h")) {
            std::cout << kAnalyzeFlashesUsage;
            return kExitSuccess;
        }
        return runAnalyze(rest, std::cout, std::cerr);
    }
    if (command == "follow") {
        if (wantsHelp) {
            std::cout << kFollowUsage << kFollowOptionsHelp;
            return kExitSuccess;
        }
        return runFollow(rest, std::cout, std::cerr);
    }
    if (command == "watch") {
        if (wantsHelp) {
            std::cout << kWatchUsage << kFollowOptionsHelp;
            return kExitSuccess;
        }
        return runWatch(rest, std::cout, std::cerr);
    }
#ifdef IMMERSA_ROOM_MQTT
    if (command == "room" && !rest.empty() && rest[0] == "play") {
        const std::vector<std::string> words(rest.begin() + 1, rest.end());
        if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
            std::cout << kRoomPlayUsage;
            return kExitSuccess;
        }
        return runRoomPlay(words, std::cout, std::cerr);
    }
#endif
    if (command == "room") {
        if (wantsHelp) {
            std::cout << kRoomUsage;
            return kExitSuccess;
        }
        return runRoom(rest, std::cout, std::cerr);
    }
    std::cerr << "immersa: unknown command " << command << "\n" << kUsage;
    return kExitUsage;
}
