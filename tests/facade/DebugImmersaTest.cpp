// The debug facade: the analysis report, the colour computation's switches with and without a
// controller, and the two self-tests.
#include "FacadeFixture.h"

#include "support/LocalServers.h"
#include "support/SystemAccess.h"

#include <set>
#include <sstream>

namespace immersa::test {
namespace {

class DebugFacade : public FacadeFixture {
  protected:
    void SetUp() override { install({"alpha.so"}, "alpha.so;1;"); }

    std::unique_ptr<DebugImmersa> makeDebugFacade(bool autoColor = false) {
        StdoutCapture quiet;
        auto facade = std::make_unique<DebugImmersa>(false, false, autoColor, 64, 36);
        quiet.text();
        return facade;
    }
};

TEST_F(DebugFacade, TheAnalysisReportsWithoutTouchingTheFacadeOrTheDrivers) {
    auto facade = makeDebugFacade();
    journal.clear();
    StdoutCapture out;
    facade->runEffectAnalysis((kExamples + "/storm-scene.xml").c_str(), 30);
    const std::string report = out.text();
    EXPECT_EQ(report.rfind("Wind function:\n0.15*x-0.225 limits:1.5<= x <2.5\n", 0), 0u) << report;
    EXPECT_NE(report.find("Vibration function:\n0.8 limits:12<= x <13.2\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Peak Intensity: 0.8\n"), std::string::npos) << report;
    EXPECT_FALSE(facade->isEffectsLoaded());
    EXPECT_TRUE(journal.lines().empty());

    StdoutCapture refused;
    facade->runEffectAnalysis((kExamples + "/storm-scene.xml").c_str(), 0);
    EXPECT_NE(refused.text().find("the duration must be greater than 0"), std::string::npos);
}

TEST_F(DebugFacade, ColourSwitchesNeedAController) {
    auto without = makeDebugFacade(false);
    EXPECT_FALSE(without->colorAlgorithmHasCPUSupport());
    EXPECT_FALSE(without->colorAlgorithmUsesCPUSupport());
    EXPECT_FALSE(without->forceColorAlgorithmCPUSupport(true));
    EXPECT_FALSE(without->colorAlgorithmUsesCPUSupport());

    // a load whose document asks for automatic colour makes the controller
    ASSERT_EQ(without->loadSEMFromDisk((kExamples + "/sunset-autocolor.xml").c_str()), 0);
    const bool hasExtension = without->colorAlgorithmHasCPUSupport();
    EXPECT_EQ(without->colorAlgorithmUsesCPUSupport(), hasExtension);  // used when present
    EXPECT_EQ(without->forceColorAlgorithmCPUSupport(false), hasExtension);
    EXPECT_FALSE(without->colorAlgorithmUsesCPUSupport());
    EXPECT_EQ(without->forceColorAlgorithmCPUSupport(true), hasExtension);
    EXPECT_EQ(without->colorAlgorithmUsesCPUSupport(), hasExtension);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_TRUE(hasExtension);  // every x86-64 processor has MMX
#endif
}

TEST_F(DebugFacade, TheWorkerSelfTestRunsOneJobOnEveryWorker) {
    auto facade = makeDebugFacade();
    StdoutCapture out;
    facade->testDeviceContextCreate();
    std::istringstream lines(out.text());
    std::multiset<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        seen.insert(line);
    }
    const unsigned processors = processorsTheSystemReports();
    std::multiset<std::string> expected;
    for (unsigned index = 0; index < processors; ++index) {
        expected.insert(" I AM A DUMMY, called from worker:" + std::to_string(index));
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(DebugFacade, TheDownloadSelfTestHandsWhatItParsedToTheDrivers) {
    PythonFolderServer server(kData + "/http");
    ScopedEnvironment testServer("IMMERSA_TEST_SERVER", server.origin());
    auto facade = makeDebugFacade();
    StdoutCapture out;
    facade->testHTTP();
    const std::string printed = out.text();
    // the listing's first file whose name holds "action"
    EXPECT_NE(printed.find("Parsed elements: 1\nhanding effects to device drivers...\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 1 1").size(), 1u);
    EXPECT_FALSE(facade->isEffectsLoaded());  // the facade's own state is not changed
    EXPECT_FALSE(facade->playEffectAtTimeAbs(1.0));
}

TEST_F(DebugFacade, WithoutATestServerTheDownloadSelfTestHandsOnAnEmptyList) {
    ScopedEnvironment testServer("IMMERSA_TEST_SERVER",
                                 "http://127.0.0.1:" + std::to_string(unusedPort()));
    auto facade = makeDebugFacade();
    StdoutCapture out;
    StderrCapture quiet;
    facade->testHTTP();
    quiet.text();
    EXPECT_NE(out.text().find("Parsed elements: 0\nhanding effects to device drivers...\n"),
              std::string::npos);
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 0").size(), 1u);
}

TEST_F(DebugFacade, TheTwoOperationsThatDoNothingTouchNothing) {
    auto facade = makeDebugFacade();
    journal.clear();
    StdoutCapture out;
    facade->testDeviceContextClose();
    facade->testScreenSplitter(640, 360);
    EXPECT_EQ(out.text(), "");
    EXPECT_TRUE(journal.lines().empty());
}

}  // namespace
}  // namespace immersa::test
