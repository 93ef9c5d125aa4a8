// The plug-in loader. Progress and problems are single lines on standard output, each flushed;
// the two problems a user must act on also get a message box.
#include "PluginLoader.h"

#include "DeviceContext.h"
#include "ExceptionBarrier.h"

#include "description/LeadingInteger.h"
#include "platform/ConsoleLine.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <immersa/DeviceInterface.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace immersa {

namespace {

const char* const kPluginList = "plugins.csv";
const char* const kPluginFolder = "plugins";
const char* const kInstallationVariable = "IMMERSA";
const char* const kErrorCaption = "Immersa Library - Error";

using platform::printLine;

std::string joined(const std::vector<std::string>& parts, const char* between) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : between) + part;
    }
    return text;
}

// The last search's result, for DebugImmersa and the tool; facades on several threads may load.
std::mutex lastLocationLock;
PluginListLocation lastLocation;

void rememberLocation(const PluginListLocation& location) {
    std::lock_guard<std::mutex> hold(lastLocationLock);
    lastLocation = location;
}

// The driver's declaration of its device types. The library hands it its own list by pointer
// reference and keeps that list whatever the driver does with the pointer: appended to, it is the
// declaration; pointed elsewhere, the codes of that list are copied (it stays the driver's); set
// to null, the driver declared no type.
std::unique_ptr<std::vector<std::int32_t>> askDeviceTypes(DeviceInterface& driver,
                                                          const std::string& fileName) {
    auto deviceTypes = std::make_unique<std::vector<std::int32_t>>();
    std::vector<std::int32_t>* handedOut = deviceTypes.get();
    const std::string what = "driver " + fileName + ": getDeviceTypes";
    if (!runStoppingExceptions(what.c_str(), [&] { driver.getDeviceTypes(handedOut); })) {
        return nullptr;
    }
    if (handedOut == nullptr) {
        deviceTypes->clear();
    } else if (handedOut != deviceTypes.get()) {
        *deviceTypes = *handedOut;
    }
    return deviceTypes;
}

void loadPlugin(DeviceContext& context, const std::vector<std::string>& pluginFolders,
                const std::string& fileName, bool driverFlag) {
    if (!isPlainFileName(fileName)) {
        printLine("Error opening:" + fileName);
        std::fprintf(
            stderr,
            "refused \"%s\" from %s: a plug-in is named by its file name alone, inside %s\n",
            fileName.c_str(), kPluginList, joined(pluginFolders, " or ").c_str());
        return;
    }
    const std::string path = pluginPath(pluginFolders, fileName);
    std::string reason;
    std::unique_ptr<platform::DynamicLibrary> library =
        platform::DynamicLibrary::load(path, reason);
    if (!library) {
        printLine("No such device driver could be found: " + fileName);
        // The system's reason tells a missing file from a broken one.
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), reason.c_str());
        return;
    }
    auto entry = reinterpret_cast<DeviceDriverEntry>(library->symbol(IMMERSA_DRIVER_ENTRY_NAME));
    if (entry == nullptr) {
        const std::string message = "Error at loading driver: " + fileName;
        platform::showMessageBox(kErrorCaption, message);
        printLine(message);
        context.setErrorCode(kDriverEntryMissing);
        return;  // the library is unloaded here
    }
    // A throwing entry function counts as one that created nothing.
    const std::string entryCall = "driver " + fileName + ": " + IMMERSA_DRIVER_ENTRY_NAME;
    std::unique_ptr<DeviceInterface> driver(resultStoppingExceptions<DeviceInterface*>(
        entryCall.c_str(), nullptr, [&] { return entry(driverFlag); }));
    if (!driver) {
        return;  // nothing to register; the library is unloaded at once
    }
    std::unique_ptr<std::vector<std::int32_t>> deviceTypes = askDeviceTypes(*driver, fileName);
    if (!deviceTypes) {
        return;  // the driver goes, then its library (declared first, destroyed last)
    }
    context.registerDriver(std::move(driver), std::move(deviceTypes), fileName);
    printLine("Loaded device driver successfuly!");
    context.keepModule(std::move(library));
}

}  // namespace

const char* pluginListSourceName(PluginListSource source) {
    switch (source) {
        case PluginListSource::WorkingDirectory:
            return "the working directory";
        case PluginListSource::NamedFolder:
            return "the folder named by IMMERSA";
        case PluginListSource::UserFolder:
            return "the user's room folder";
        case PluginListSource::SystemFolder:
            return "the machine's room folder";
        case PluginListSource::InstallationFolder:
            return "the installation folder";
        case PluginListSource::None:
            break;
    }
    return "no folder";
}

PluginSearch PluginSearch::ofThisProcess() {
    PluginSearch search;
    platform::currentDirectory(search.workingDirectory);
    platform::environmentVariable(kInstallationVariable, search.namedFolder);
    platform::userRoomFolder(search.userFolder);
    platform::systemRoomFolder(search.systemFolder);
    platform::installationFolder(search.installationFolder);
    return search;
}

PluginListLocation findPluginList(const PluginSearch& search, std::string& bytes) {
    const std::pair<const std::string*, PluginListSource> order[] = {
        {&search.workingDirectory, PluginListSource::WorkingDirectory},
        {&search.namedFolder, PluginListSource::NamedFolder},
        {&search.userFolder, PluginListSource::UserFolder},
        {&search.systemFolder, PluginListSource::SystemFolder},
        {&search.installationFolder, PluginListSource::InstallationFolder},
    };
    PluginListLocation location;
    for (const auto& [folder, source] : order) {
        if (folder->empty()) {
            continue;
        }
        location.searched.push_back(*folder);
        const std::string listPath = platform::joinPath(*folder, kPluginList);
        const bool opened = platform::readFileOpenedForUpdate(listPath, bytes);
        // A folder the user named must hold the list; a list that is there but cannot be read is
        // a problem to report, not a reason to take another room's list (the working directory's
        // aside, which is skipped as it always was).
        const bool endsHere =
            opened || source == PluginListSource::NamedFolder ||
            (source != PluginListSource::WorkingDirectory && platform::isFile(listPath));
        if (!endsHere) {
            continue;
        }
        location.source = source;
        location.listPath = listPath;
        location.opened = opened;
        location.pluginFolders.push_back(platform::joinPath(*folder, kPluginFolder));
        const bool roomFolder =
            source == PluginListSource::UserFolder || source == PluginListSource::SystemFolder;
        if (roomFolder && !search.installationFolder.empty() &&
            search.installationFolder != *folder) {
            location.pluginFolders.push_back(
                platform::joinPath(search.installationFolder, kPluginFolder));
        }
        return location;
    }
    return location;
}

std::string pluginPath(const std::vector<std::string>& pluginFolders, const std::string& fileName) {
    for (std::size_t i = 0; i + 1 < pluginFolders.size(); ++i) {
        const std::string path = platform::joinPath(pluginFolders[i], fileName);
        if (platform::isFile(path)) {
            return path;
        }
    }
    return pluginFolders.empty() ? fileName : platform::joinPath(pluginFolders.back(), fileName);
}

std::string describePluginList(const PluginListLocation& location) {
    if (location.listPath.empty()) {
        return "no plugins.csv in " + (location.searched.empty() ? std::string("any folder")
                                                                 : joined(location.searched, ", "));
    }
    const std::string list = location.listPath + " (" + pluginListSourceName(location.source) + ")";
    if (!location.opened) {
        return list + " could not be opened";
    }
    return list + ", plug-ins from " + joined(location.pluginFolders, ", then ");
}

PluginListLocation lastPluginListLocation() {
    std::lock_guard<std::mutex> hold(lastLocationLock);
    return lastLocation;
}

std::vector<PluginListEntry> parsePluginList(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool lineEnd =
            bytes[i] == '\n' || (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n');
        if (!lineEnd) {
            text += bytes[i];
        }
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            fields.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    std::vector<PluginListEntry> entries;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        entries.push_back({fields[i], parseLeadingInteger(fields[i + 1].c_str()) == 1});
    }
    return entries;
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void loadPlugins(DeviceContext& context, bool driverFlag) noexcept {
    runStoppingExceptions("loading the plug-ins", [&] {
        std::string bytes;
        const PluginListLocation location = findPluginList(PluginSearch::ofThisProcess(), bytes);
        rememberLocation(location);
        if (location.listPath.empty()) {
            printLine("No device driver is loaded: " + describePluginList(location));
            context.setErrorCode(kPluginListNotOpened);
            return;
        }
        if (!location.opened) {
            printLine("Error opening:" + location.listPath);
            platform::showMessageBox(kErrorCaption, location.listPath);
            context.setErrorCode(kPluginListNotOpened);
            return;
        }
        std::size_t enabled = 0;
        for (const PluginListEntry& entry : parsePluginList(bytes)) {
            if (entry.enabled) {
                ++enabled;
                // One plug-in that fails in an unforeseen way leaves the others to load.
                const std::string what = "loading " + entry.fileName;
                runStoppingExceptions(what.c_str(), [&] {
                    loadPlugin(context, location.pluginFolders, entry.fileName, driverFlag);
                });
            }
        }
        if (context.driverCount() == 0) {
            printLine("No device driver is loaded: " + location.listPath +
                      (enabled == 0 ? std::string(" enables no plug-in")
                                    : " enables " + std::to_string(enabled) +
                                          (enabled == 1 ? " plug-in" : " plug-ins") +
                                          " and none of them loaded"));
        }
    });
}

}  // namespace immersa
