// Where the tool finds its plug-ins when the user has not said: its own installation folder.
#ifndef IMMERSA_TOOLS_INSTALLATION_H
#define IMMERSA_TOOLS_INSTALLATION_H

namespace immersa::tool {

// When the library finds no "plugins.csv" by itself (working directory, "IMMERSA", the room's
// folders, its own installation folder), sets "IMMERSA" to the installation folder that belongs
// to this executable: immersa/ in the library folder beside an installed bin/ (lib/, or the
// install's own), or immersa/ at the top of the build tree. Leaves everything as it is when there
// is none.
void useOwnInstallationFolder();

}  // namespace immersa::tool

#endif
