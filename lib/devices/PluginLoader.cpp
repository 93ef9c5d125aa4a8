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
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <immersa/DeviceInterface.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace immersa {

namespace {

const char* const kPluginList = "plugins.csv";
const char* const kPluginFolder = "plugins";
const char* const kInstallationVariable = "IMMERSA";
const char* const kErrorCaption = "Immersa Library - Error";

using platform::printLine;

// The list file from the working directory, else from the folder named by "IMMERSA". Sets folder
// to where it was found. False with an empty listPath when "IMMERSA" is not set either.
bool readPluginList(std::string& folder, std::string& listPath, std::string& bytes) {
    if (platform::currentDirectory(folder)) {
        listPath = platform::joinPath(folder, kPluginList);
        if (platform::readFileOpenedForUpdate(listPath, bytes)) {
            return true;
        }
    }
    listPath.clear();
    if (!platform::environmentVariable(kInstallationVariable, folder)) {
        return false;
    }
    listPath = platform::joinPath(folder, kPluginList);
    return platform::readFileOpenedForUpdate(listPath, bytes);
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

void loadPlugin(DeviceContext& context, const std::string& folder, const std::string& fileName,
                bool driverFlag) {
    const std::string pluginFolder = platform::joinPath(folder, kPluginFolder);
    if (!isPlainFileName(fileName)) {
        printLine("Error opening:" + fileName);
        std::fprintf(
            stderr,
            "refused \"%s\" from %s: a plug-in is named by its file name alone, inside %s\n",
            fileName.c_str(), kPluginList, pluginFolder.c_str());
        return;
    }
    const std::string path = platform::joinPath(pluginFolder, fileName);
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
        std::string folder;
        std::string listPath;
        std::string bytes;
        if (!readPluginList(folder, listPath, bytes)) {
            if (listPath.empty()) {
                return;  // no list here and no installation folder named: no drivers, no complaint
            }
            printLine("Error opening:" + listPath);
            platform::showMessageBox(kErrorCaption, listPath);
            context.setErrorCode(kPluginListNotOpened);
            return;
        }
        for (const PluginListEntry& entry : parsePluginList(bytes)) {
            if (entry.enabled) {
                // One plug-in that fails in an unforeseen way leaves the others to load.
                const std::string what = "loading " + entry.fileName;
                runStoppingExceptions(
                    what.c_str(), [&] { loadPlugin(context, folder, entry.fileName, driverFlag); });
            }
        }
    });
}

}  // namespace immersa
