// `immersa room play --subscribe mqtt://BROKER/TOPIC PATCH`: a room without a player. It loads
// the description the show publishes, follows the show's clock and renders its own patch (its
// own outputs and lead times) until it is stopped.
#ifndef IMMERSA_TOOLS_ROOMPLAYCOMMAND_H
#define IMMERSA_TOOLS_ROOMPLAYCOMMAND_H

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kRoomPlayUsage;

// Exit status when the patch or the address is unusable.
constexpr int kExitCannotPlayRoom = 1;

// args are the words after "room play". Returns the exit status: 0 after a stop request (Ctrl-C,
// SIGTERM, ...).
int runRoomPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
