// Fills a new device registry with drivers: finds "plugins.csv" along the search (the working
// directory, the folder named by "IMMERSA", the room's own folders, the installation folder),
// loads each enabled plug-in from the "plugins" folder beside it and creates one driver per
// enabled line.
#ifndef IMMERSA_DEVICES_PLUGINLOADER_H
#define IMMERSA_DEVICES_PLUGINLOADER_H

#include <string>
#include <vector>

namespace immersa {

class DeviceContext;

// The folders the plug-in list is looked for in, in this order; an empty one is skipped. The
// first that holds "plugins.csv" gives the list.
struct PluginSearch {
    std::string workingDirectory;
    // The folder named by "IMMERSA": when named, its list must open, or the search ends there.
    std::string namedFolder;
    // The room's own folders: the user's, then the machine's.
    std::string userFolder;
    std::string systemFolder;
    std::string installationFolder;

    // The folders of this process: its working directory and environment, the platform's room
    // folders and the installation folder compiled in.
    static PluginSearch ofThisProcess();
};

enum class PluginListSource {
    None,
    WorkingDirectory,
    NamedFolder,
    UserFolder,
    SystemFolder,
    InstallationFolder
};

// "the user's room folder" and so on; "no folder" for None.
const char* pluginListSourceName(PluginListSource source);

// Where the search ended.
struct PluginListLocation {
    PluginListSource source = PluginListSource::None;
    // The list read, or the one that exists but could not be read; empty when no folder held one.
    std::string listPath;
    bool opened = false;
    // Where its plug-ins are looked for, in order: the list's own "plugins" folder, and for a list
    // in a room folder then the installation folder's, so that the room lists the drivers the
    // package installed and adds its own.
    std::vector<std::string> pluginFolders;
    // Every folder looked in, in order (the ones that held no list, then the one that did).
    std::vector<std::string> searched;
};

// Looks for the list along search; bytes receives the list when it was read.
PluginListLocation findPluginList(const PluginSearch& search, std::string& bytes);

// The plug-in fileName in the first of pluginFolders that holds it, else in the last one (whose
// load then says why it failed); fileName alone when pluginFolders is empty.
std::string pluginPath(const std::vector<std::string>& pluginFolders, const std::string& fileName);

// One line for a person: which list was read and where its plug-ins come from, or which folders
// were searched in vain.
std::string describePluginList(const PluginListLocation& location);

// What the last loadPlugins of this process found (source None before the first); any thread.
PluginListLocation lastPluginListLocation();

struct PluginListEntry {
    std::string fileName;  // as written in the list, relative to the "plugins" folder
    bool enabled;
};

// The pairs of a "plugins.csv" text: fields separated by ";", line feeds removed (so lines join
// with nothing between them) together with a carriage return right before one (lists written on
// Windows end their lines with both); other carriage returns stay. Empty fields are skipped, a
// last field without a partner is ignored. An entry is enabled when its flag reads as exactly 1
// the way atoi reads it.
std::vector<PluginListEntry> parsePluginList(const std::string& bytes);

// Whether a listed name names a file inside the "plugins" folder: not empty, not "." or "..", and
// without "/", "\" or a NUL byte. The list may be writable by every user of the host; the plug-ins
// folder need not be, so a name must not reach beyond it.
bool isPlainFileName(const std::string& name);

// Runs once, when the first facade creates the registry. Reports on standard output, and in a
// message box for the two problems a user must see; sets the registry's error code (1 also when no
// folder of the search holds a list); one line says when no driver at all was loaded. Never throws:
// whatever a plug-in's entry function or getDeviceTypes throws is reported and that plug-in is
// left out.
void loadPlugins(DeviceContext& context, bool driverFlag) noexcept;

}  // namespace immersa

#endif
