// Platform service: the folders the plug-in loader searches besides the working directory and
// "IMMERSA": the room's own folders (the user's, then the machine's) and the installation folder
// compiled into the library.
#ifndef IMMERSA_PLATFORM_FOLDERS_H
#define IMMERSA_PLATFORM_FOLDERS_H

#include <string>

namespace immersa::platform {

// The user's folder for the room's own settings. Linux: $XDG_CONFIG_HOME/immersa, or
// $HOME/.config/immersa when XDG_CONFIG_HOME is unset, empty or relative (the XDG base directory
// rules ignore a relative one). Windows: %APPDATA%\immersa. False, and folder unchanged, when the
// environment names no such place.
bool userRoomFolder(std::string& folder);

// The machine's folder for the room, shared by its users. Linux: /etc/immersa. Windows:
// %PROGRAMDATA%\immersa. False, and folder unchanged, when the system names none.
bool systemRoomFolder(std::string& folder);

// The installation folder compiled in at build time (IMMERSA_INSTALLATION_FOLDER): taken as it is
// when absolute, else from the folder of the module this code was linked into (libImmersaLib.so,
// ImmersaLib.dll, or a program that links the library's objects). False, and folder unchanged,
// when a relative one is given and the system cannot tell the module's file.
bool installationFolder(std::string& folder);

// Whether path names an existing regular file, or a link to one.
bool isFile(const std::string& path);

}  // namespace immersa::platform

#endif
