// `immersa watch [--player mpv|vlc] VIDEO [DESCRIPTION] [-- PLAYER-OPTIONS...]`: the one command
// a user types to watch a film with its effects. Starts the player on VIDEO with a private control
// socket, follows it as `immersa follow` does, and ends when the player ends.
#ifndef IMMERSA_TOOLS_WATCHCOMMAND_H
#define IMMERSA_TOOLS_WATCHCOMMAND_H

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kWatchUsage;

// args are the words after "watch". Returns the exit status: 0 when the player ended normally, 1
// when it could not be started or ended in failure, or the description did not load, 2 on bad
// arguments, 130 when interrupted.
int runWatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
