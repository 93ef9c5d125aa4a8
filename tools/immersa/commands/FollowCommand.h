// `immersa follow PLAYER [DESCRIPTION]`: drives the installed devices from a running player: mpv
// through its IPC socket, VLC through its remote control or web interface, Kodi through its
// JSON-RPC. The parts that `immersa watch` shares are here too: the description arguments, the
// facade, and the follow loop until a stop request.
#ifndef IMMERSA_TOOLS_FOLLOWCOMMAND_H
#define IMMERSA_TOOLS_FOLLOWCOMMAND_H

#include "players/Player.h"

#include <immersa/Immersa.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kFollowUsage;

// Exit status when the player cannot be reached or started, or the description does not load.
constexpr int kExitCannotFollow = 1;
constexpr int kExitInterruptedFollow = 130;

// What to play along with the player: a description file, one on a web server, or (neither) the one
// beside each video.
struct FollowRequest {
    std::string description;
    std::string url;
    std::string name;
    bool listMode = false;
    double offset = 0.0;
    // mqtt://BROKER/TOPIC: the show is published there for rooms on other machines.
    std::string publish;
    std::string player;  // watch's --player; empty: not given

    bool descriptionGiven() const { return !description.empty() || !url.empty(); }
};

// The options shared by follow and watch.
extern const char* const kFollowOptionsHelp;

// Reads the words of follow or watch: the options --offset and --list (and --player where
// withPlayerOption), then first (PLAYER or VIDEO, named firstName in the message when it is
// missing) and the description words (none, FILE, or URL NAME). Returns what is wrong, or an
// empty text.
std::string readFollowArguments(const std::vector<std::string>& args, const char* firstName,
                                bool withPlayerOption, std::string& first, FollowRequest& request);

// A facade for following (direct automatic colour on small frames), with the given description
// loaded. Null, with the message written, when it does not load.
std::unique_ptr<Immersa> makeFollowFacade(const FollowRequest& request, const char* command,
                                          std::ostream& err);

// Follows the player until it goes away (0; 1 when it went with a problem), or stop turns true (a
// signal) or the output is closed (130). command names the command in the messages.
int followUntilDone(Immersa& facade, Player& player, const FollowRequest& request,
                    const char* command, const std::atomic<bool>& stop, std::ostream& out,
                    std::ostream& err);

// args are the words after "follow". Returns the exit status.
int runFollow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
