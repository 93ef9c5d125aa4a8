// The debug facade: an Immersa with an effect-analysis report, the switches of the colour
// computation's processor extension, and two self-tests (a download from the test server, and one
// job on every worker of a pool).
#include <immersa/Immersa.h>

#include "SemLoadTail.h"
#include "analysis/EffectAnalysis.h"
#include "autocolor/AutoColorController.h"
#include "autocolor/WorkerPool.h"
#include "description/SemReader.h"
#include "devices/DeviceContext.h"
#include "devices/PluginLoader.h"
#include "platform/ConsoleLine.h"
#include "platform/Environment.h"
#include "transport/DescriptionDownload.h"

#include <cstdio>

namespace {

// The test server: its own machine unless the setting names another one (scheme, host, port).
const char* const kTestServerVariable = "IMMERSA_TEST_SERVER";
const char* const kDefaultTestServer = "http://127.0.0.1:8080";
const char* const kTestPath = "/master/";
const char* const kTestDescription = "action";

void announceWorker(void*, immersa::WorkerSlot* slot) {
    // one call per line, so that lines of different workers never mix
    std::printf(" I AM A DUMMY, called from worker:%u\n", slot->index);
    std::fflush(stdout);
}

}  // namespace

DebugImmersa::DebugImmersa(bool threadedColor, bool driverFlag, bool autoColor,
                           unsigned int frameWidth, unsigned int frameHeight)
    : Immersa(threadedColor, driverFlag, autoColor, frameWidth, frameHeight) {
    immersa::platform::printLine("Plug-in list: " +
                                 immersa::describePluginList(immersa::lastPluginListLocation()));
}

DebugImmersa::~DebugImmersa() = default;

DebugImmersa& DebugImmersa::operator=(const DebugImmersa& other) {
    Immersa::operator=(other);
    return *this;
}

void DebugImmersa::runEffectAnalysis(const char* path, unsigned int duration) {
    immersa::runEffectAnalysis(path, duration);
}

bool DebugImmersa::forceColorAlgorithmCPUSupport(bool use) {
    return colorController != nullptr && colorController->setUseFourPixelGroups(use);
}

bool DebugImmersa::colorAlgorithmHasCPUSupport() {
    return colorController != nullptr && colorController->getHasMMX();
}

bool DebugImmersa::colorAlgorithmUsesCPUSupport() {
    return colorController != nullptr && colorController->getUseFourPixelGroups();
}

void DebugImmersa::testHTTP() {
    immersa::loadWithoutThrowing("testHTTP", [&] {
        std::string server = kDefaultTestServer;
        immersa::platform::environmentVariable(kTestServerVariable, server);
        immersa::SemDocument doc;
        immersa::EffectList effects;
        {
            immersa::DescriptionDownload download(server + kTestPath, kTestDescription);
            effects = immersa::readSemBuffer(
                doc, immersa::fetchDescription(download, true, kTestDescription));
        }
        std::printf("Parsed elements: %zu\nhanding effects to device drivers...\n", effects.size());
        std::fflush(stdout);
        // Handed on even when empty; the facade's own state stays as it was.
        immersa::handEffectsToDrivers(deviceContext, std::move(effects));
        return 0;
    });
}

void DebugImmersa::testDeviceContextCreate() {
    immersa::WorkerPool pool;
    pool.dispatch(announceWorker, nullptr);
}

void DebugImmersa::testDeviceContextClose() {}

void DebugImmersa::testScreenSplitter(unsigned int width, unsigned int height) {
    (void)width;
    (void)height;
}
