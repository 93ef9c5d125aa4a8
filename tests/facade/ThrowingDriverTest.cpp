// One driver that throws, loaded beside a well-behaved one: every facade operation still reaches
// the other driver, the thrower is named on standard error, and a list the thrower may still
// hold after it refused a newer one stays alive and unchanged.
#include "FacadeFixture.h"

#include "support/SemText.h"
#include "support/TempDirectory.h"

#include <algorithm>

namespace immersa::test {
namespace {

class ThrowingDriver : public FacadeFixture {
  protected:
    // The thrower is listed before and after alpha, so that whatever the address order, a
    // thrower comes before alpha in every fan-out unless alpha has the lowest address.
    void installBeside(const std::string& thrower) {
        install({thrower, "alpha.so"}, thrower + ";1;alpha.so;1;" + thrower + ";1;");
    }

    // Once the drivers are gone: the registry destroys them in address order, the order of
    // every fan-out.
    void expectAThrowerBeforeAlpha() const {
        const std::vector<std::string> lines = journal.lines();
        const auto thrower = std::find(lines.begin(), lines.end(), "thrower destroyed");
        const auto alpha = std::find(lines.begin(), lines.end(), "alpha#1 destroyed");
        ASSERT_NE(alpha, lines.end());
        EXPECT_LT(thrower, alpha) << "alpha has the lowest address: this run shows nothing";
    }

    // A description of wind effects at the given whole seconds, each tagged with tag.
    std::string description(const std::string& name, std::initializer_list<int> seconds,
                            const std::string& tag) {
        std::string body;
        for (int second : seconds) {
            body += "<sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"" + std::to_string(second) +
                    "\" intensity-value=\"0.5\" tag=\"" + tag + "\"/>";
        }
        return files.write(name, semDocument("si:timeScale=\"1\"", body));
    }

    TempDirectory files;
};

TEST_F(ThrowingDriver, EveryCallStillReachesTheDriversAfterTheOneThatThrows) {
    installBeside("throwingcalls.so");
    StderrCapture err;
    {
        auto facade = makeFacade();  // switches every device on
        StdoutCapture quiet;
        ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/sunset-autocolor.xml").c_str()), 0);
        facade->playEffectAtTimeAbs(1.0);
        facade->setVideoLength(12.0);
        facade->activateDevice(100, false);
        std::vector<unsigned char> frame(640 * 360 * 3, 200);
        EXPECT_EQ(facade->lightFromPicture(frame.data(), 256), 1);
        _pair errors{};
        facade->getDeviceErrorMessages(errors);
        facade->activateAllDevices(false);
        quiet.text();
    }
    for (const char* call :
         {"activateAllDevices 1", "setAutoColorMode 1", "playEffectAtTime 1", "setVideoLength 12",
          "activateDevice 100 0", "colorFrameDone", "activateAllDevices 0", "destroyed"}) {
        EXPECT_EQ(journal.linesWith(std::string("alpha#1 ") + call).size(), 1u) << call;
    }
    EXPECT_EQ(journal.linesWith("alpha#1 setColor").size(), 8u);
    const std::string reported = err.text();
    for (const char* call :
         {"activateAllDevices", "playEffectAtTime", "setVideoLength", "activateDevice",
          "setAutoColorMode", "setColor", "colorFrameDone", "hasError"}) {
        const std::string line = std::string("ImmersaLib: driver throwingcalls.so: ") + call +
                                 " failed: thrower refuses " + call + "; carrying on\n";
        EXPECT_NE(reported.find(line), std::string::npos) << line << reported;
    }
    EXPECT_EQ(journal.linesWith("thrower destroyed").size(), 2u);
    expectAThrowerBeforeAlpha();
}

// The thrower keeps its first list and refuses every later one. That first list must outlive
// the loads that follow, and no later read may rebuild its entries into other effects: the
// thrower reads it at every tick.
TEST_F(ThrowingDriver, AListARefusingDriverMayHoldStaysAliveAndTheOthersGetTheNewOne) {
    installBeside("throwingeffects.so");
    const std::string first = description("first.xml", {1, 2, 3}, "first");
    const std::string second = description("second.xml", {4, 5}, "second");
    const std::string third = description("third.xml", {6, 7, 8, 9}, "third");
    StderrCapture err;
    {
        auto facade = makeFacade();
        StdoutCapture quiet;
        ASSERT_EQ(facade->loadSEMFromDisk(first.c_str()), 0);
        // Another driver's refusal does not fail a load that reached alpha.
        ASSERT_EQ(facade->loadSEMFromDisk(second.c_str()), 0);
        EXPECT_EQ(facade->playEffectAtTimeAbs(4.0), true);
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(facade->loadSEMFromDisk(third.c_str()), 0);
            facade->playEffectAtTimeAbs(6.0);
            ASSERT_EQ(facade->loadSEMFromDisk(second.c_str()), 0);
            facade->playEffectAtTimeAbs(5.0);
        }
        quiet.text();
    }
    expectAThrowerBeforeAlpha();
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 2 4 5").size(), 4u);
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 4 6 7 8 9").size(), 3u);
    const std::vector<std::string> held = journal.linesWith("thrower holds");
    EXPECT_EQ(held.size(), 2u * 7u);
    for (const std::string& line : held) {
        EXPECT_EQ(line, "thrower holds 1:first 2:first 3:first");
    }
    const std::string refusal =
        "ImmersaLib: driver throwingeffects.so: setEffects failed: thrower keeps its first list; "
        "carrying on\n";
    const std::string reported = err.text();
    EXPECT_NE(reported.find(refusal), std::string::npos) << reported;
}

}  // namespace
}  // namespace immersa::test
