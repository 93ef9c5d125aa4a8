// `immersa follow SOCKET [DESCRIPTION]`: drives the installed devices from a running mpv, through
// its IPC socket (mpv --input-ipc-server=SOCKET). The parts that `immersa watch` shares are here
// too: the description arguments, the facade, and the follow loop until a stop request.
#ifndef IMMERSA_TOOLS_FOLLOWCOMMAND_H
#define IMMERSA_TOOLS_FOLLOWCOMMAND_H

#include "players/mpv/MpvClient.h"

#include <immersa/Immersa.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kFollowUsage;

// Exit status when mpv cannot be reached or started, or the description does not load.
constexpr int kExitCannotFollow = 1;
constexpr int kExitInterruptedFollow = 130;

// What to play along with mpv: a description file, one on a web server, or (neither) the one
// beside each video.
struct FollowRequest {
    std::string description;
    std::string url;
    std::string name;
    bool listMode = false;
    double offset = 0.0;

    bool descriptionGiven() const { return !description.empty() || !url.empty(); }
};

// The options shared by follow and watch.
extern const char* const kFollowOptionsHelp;

// Reads the words of follow or watch: the options --offset and --list, then first (SOCKET or
// VIDEO, named firstName in the message when it is missing) and the description words (none,
// FILE, or URL NAME). Returns what is wrong, or an empty text.
std::string readFollowArguments(const std::vector<std::string>& args, const char* firstName,
                                std::string& first, FollowRequest& request);

// A facade for following (direct automatic colour on small frames), with the given description
// loaded. Null, with the message written, when it does not load.
std::unique_ptr<Immersa> makeFollowFacade(const FollowRequest& request, const char* command,
                                          std::ostream& err);

// Follows mpv until it goes away (0), or stop turns true (a signal) or the output is closed (130).
// command names the command in the messages.
int followUntilDone(Immersa& facade, MpvClient& mpv, const FollowRequest& request,
                    const char* command, const std::atomic<bool>& stop, std::ostream& out,
                    std::ostream& err);

// args are the words after "follow". Returns the exit status.
int runFollow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
