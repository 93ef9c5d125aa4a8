// The folder of the plug-in's own module file, so that the driver finds its patch beside
// "plugins.csv" (one folder above plugins/) whatever the library's installation folder is.
#ifndef DMX_OWNMODULE_H
#define DMX_OWNMODULE_H

#include <string>

namespace dmx {

// The path of the file this code was loaded from. False when the system cannot tell.
bool findOwnModule(std::string& path);

}  // namespace dmx

#endif
