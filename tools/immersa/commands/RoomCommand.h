// `immersa room check PATCH [DESCRIPTION]` and `immersa room test PATCH [DEVICE...]`: the two
// tools an installer asks for first, on the room engine and its outputs themselves.
#ifndef IMMERSA_TOOLS_ROOMCOMMAND_H
#define IMMERSA_TOOLS_ROOMCOMMAND_H

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kRoomUsage;

// args are the words after "room". check: 0 clean, 1 with findings (a patch mistake, an
// unreadable description included), 2 bad arguments. test: 0 when played, 1 when the patch or an
// output failed, 2 bad arguments (an unknown device too).
int runRoom(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
