// Fills a new device registry with drivers: finds "plugins.csv" in the working directory or in the
// folder named by the environment variable "IMMERSA", loads each enabled plug-in from the
// "plugins" folder beside it and creates one driver per enabled line.
#ifndef IMMERSA_DEVICES_PLUGINLOADER_H
#define IMMERSA_DEVICES_PLUGINLOADER_H

#include <string>
#include <vector>

namespace immersa {

class DeviceContext;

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
// message box for the two problems a user must see; sets the registry's error code. Never throws:
// whatever a plug-in's entry function or getDeviceTypes throws is reported and that plug-in is
// left out.
void loadPlugins(DeviceContext& context, bool driverFlag) noexcept;

}  // namespace immersa

#endif
