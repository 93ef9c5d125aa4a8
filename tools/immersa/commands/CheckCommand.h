// `immersa check`: reads one effect description as a load would and lists every problem an author
// can mend, each with its line, before anything plays.
#ifndef IMMERSA_TOOLS_CHECKCOMMAND_H
#define IMMERSA_TOOLS_CHECKCOMMAND_H

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kCheckUsage;

// args are the words after "check". Returns the exit status: 0 no problem, 1 problems found (or
// the description cannot be read), 2 bad arguments (with the usage on err).
int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
