// Where the tool finds its plug-ins when the user has not said: its own installation folder.
#ifndef IMMERSA_TOOLS_INSTALLATION_H
#define IMMERSA_TOOLS_INSTALLATION_H

namespace immersa::tool {

// When "IMMERSA" is unset and the working directory holds no "plugins.csv", sets "IMMERSA" to the
// installation folder that belongs to this executable: immersa/ in the library folder beside an
// installed bin/ (lib/, or the install's own), or immersa/ at the top of the build tree. Leaves
// everything as it is when there is none.
void useOwnInstallationFolder();

}  // namespace immersa::tool

#endif
