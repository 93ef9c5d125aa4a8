// `immersa inspect`: reads one effect description and lists what the library would hand to the
// device drivers.
#ifndef IMMERSA_TOOLS_INSPECTCOMMAND_H
#define IMMERSA_TOOLS_INSPECTCOMMAND_H

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kInspectUsage;

// args are the words after "inspect". Returns the exit status: 0 when effects were read, 1 when
// none, 2 on bad arguments (with the usage on err).
int runInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
