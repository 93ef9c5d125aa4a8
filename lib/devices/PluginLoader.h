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
// with nothing between them; carriage returns stay), empty fields skipped, a last field without a
// partner ignored. An entry is enabled when its flag reads as exactly 1 the way atoi reads it.
std::vector<PluginListEntry> parsePluginList(const std::string& bytes);

// Runs once, when the first facade creates the registry. Reports on standard output, and in a
// message box for the two problems a user must see; sets the registry's error code.
void loadPlugins(DeviceContext& context, bool driverFlag);

}  // namespace immersa

#endif
