// The plug-in's own module, found from inside it whatever its file is called.
#ifndef GLOWPANE_OWNMODULE_H
#define GLOWPANE_OWNMODULE_H

#include <string>

namespace glowpane {

// The path of the shared library this code was loaded from. False when the system cannot tell.
bool findOwnModule(std::string& path);

}  // namespace glowpane

#endif
