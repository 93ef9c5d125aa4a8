// The facade: loading, the playback clock, device switches, sharing the drivers between facades,
// and the error queries.
#include "FacadeFixture.h"

#include "support/SemText.h"
#include "support/TempDirectory.h"

#include <chrono>
#include <thread>

namespace immersa::test {
namespace {

class ImmersaFacade : public FacadeFixture {
  protected:
    void SetUp() override { install({"alpha.so"}, "alpha.so;1;"); }
};

TEST_F(ImmersaFacade, PlayingBeforeALoadDoesNothing) {
    auto facade = makeFacade();
    EXPECT_FALSE(facade->isEffectsLoaded());
    EXPECT_FALSE(facade->playEffectAtTimeAbs(1.0));
    EXPECT_FALSE(facade->playEffectAtTimeRel(1.0));
    EXPECT_TRUE(dispatchedTimes().empty());
    // the relative clock did not move: after a load it starts from 0
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    facade->playEffectAtTimeRel(1.0);
    EXPECT_EQ(dispatchedTimes(), (std::vector<std::string>{"1"}));
}

TEST_F(ImmersaFacade, ConstructionSwitchesEveryDriverOn) {
    auto facade = makeFacade();
    EXPECT_EQ(journal.linesWith("alpha#1 activateAllDevices 1").size(), 1u);
    auto second = makeFacade();
    EXPECT_EQ(journal.linesWith("alpha#1 activateAllDevices 1").size(), 2u);
}

TEST_F(ImmersaFacade, DiskLoadHandsTheSortedEffectsToTheDriversAndKeepsTheTimeScale) {
    auto facade = makeFacade();
    ASSERT_EQ(facade->loadSEMFromDisk((kData + "/sem/groups-and-order.xml").c_str()), 0);
    EXPECT_TRUE(facade->isEffectsLoaded());
    EXPECT_EQ(facade->getTimeScale(), 90u);
    EXPECT_FALSE(facade->isAutoColor());
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 5 -1 1 2 5 10").size(), 1u);

    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/sunset-autocolor.xml").c_str()), 0);
    EXPECT_EQ(facade->getTimeScale(), 90000u);
    EXPECT_TRUE(facade->isAutoColor());  // the document asked for it
}

TEST_F(ImmersaFacade, FailedLoadZeroesTheTimeScaleAndKeepsEverythingElse) {
    auto facade = makeFacade();
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    journal.clear();
    {
        StderrCapture quiet;
        EXPECT_EQ(facade->loadSEMFromDisk("/nonexistent/scene.xml"), 1);
        EXPECT_EQ(quiet.text(), "Unable to open /nonexistent/scene.xml\n");
    }
    EXPECT_EQ(facade->getTimeScale(), 0u);
    EXPECT_TRUE(facade->isEffectsLoaded());
    EXPECT_TRUE(journal.linesWith("setEffects").empty());  // the drivers keep the old list
    EXPECT_TRUE(facade->playEffectAtTimeAbs(0.0));         // which still plays
}

// A load builds its effects from the entries of the list replaced before: never from the list
// the drivers hold, which a failed load leaves them playing.
TEST_F(ImmersaFacade, AFailedLoadAfterTwoLoadsLeavesTheDriversListIntact) {
    auto facade = makeFacade();
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    ASSERT_EQ(facade->loadSEMFromDisk((kData + "/sem/groups-and-order.xml").c_str()), 0);
    TempDirectory dir;
    std::string effectsThenNoTimeScale;
    for (int i = 0; i < 5; ++i) {
        effectsThenNoTimeScale +=
            "<sedl:Effect xsi:type=\"sev:ScentType\" si:pts=\"3\" "
            "scent=\"a scent of more than fifteen characters\"/>\n";
    }
    effectsThenNoTimeScale += "<sedl:SEM si:timeScale=\"0\"/>";
    const std::string broken =
        dir.write("broken.xml", semDocument("si:timeScale=\"1\"", effectsThenNoTimeScale));
    {
        StderrCapture quiet;
        EXPECT_EQ(facade->loadSEMFromDisk(broken.c_str()), 1);
        EXPECT_NE(quiet.text().find("timeScale must be"), std::string::npos);
    }
    journal.clear();
    facade->playEffectAtTimeAbs(20.0);
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"alpha#1 playEffectAtTime 20 played "
                                                         "1:Light 2:Wind 5:Light 10:Vibration"}));
}

TEST_F(ImmersaFacade, AbsoluteTimesAreRoundedToATenthForTheDrivers) {
    auto facade = makeFacade();
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    for (double t : {1.24, 1.25, -0.05, -0.04, 2.0}) {
        facade->playEffectAtTimeAbs(t);
    }
    EXPECT_EQ(dispatchedTimes(), (std::vector<std::string>{"1.2", "1.3", "-0.1", "-0", "2"}));
}

TEST_F(ImmersaFacade, RelativeStepsAccumulateUnroundedAndResetRestartsTheClock) {
    auto facade = makeFacade();
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    for (int i = 0; i < 4; ++i) {
        facade->playEffectAtTimeRel(0.04);  // 0.04, 0.08, 0.12, 0.16
    }
    facade->playEffectAtTimeRel(1.0);
    facade->playEffectAtTimeRel(1.0);
    EXPECT_EQ(facade->reset(), 0);
    facade->playEffectAtTimeRel(0.5);
    EXPECT_EQ(dispatchedTimes(),
              (std::vector<std::string>{"0", "0.1", "0.1", "0.2", "1.2", "2.2", "0.5"}));
}

TEST_F(ImmersaFacade, PlayReportsWhetherADriverPlayedSomething) {
    auto facade = makeFacade();
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    EXPECT_TRUE(facade->playEffectAtTimeAbs(0.0));   // the first light
    EXPECT_FALSE(facade->playEffectAtTimeAbs(0.5));  // nothing new
    EXPECT_TRUE(facade->playEffectAtTimeAbs(1.5));   // the breeze
}

TEST_F(ImmersaFacade, VideoLengthAndDeviceSwitchesReachTheDrivers) {
    auto facade = makeFacade();
    journal.clear();
    EXPECT_EQ(facade->setVideoLength(5400.5), 0);
    EXPECT_EQ(facade->activateDevice(200, false), 0);  // alpha declares 200 twice
    EXPECT_EQ(facade->activateDevice(300, true), 0);   // nobody declares 300
    EXPECT_EQ(facade->activateAllDevices(false), 0);
    EXPECT_EQ(
        journal.lines(),
        (std::vector<std::string>{"alpha#1 setVideoLength 5400.5", "alpha#1 activateDevice 200 0",
                                  "alpha#1 activateDevice 200 0", "alpha#1 activateAllDevices 0"}));
}

TEST_F(ImmersaFacade, PreloaderLoadAlwaysSucceedsAndSwitchesAutomaticColourOff) {
    auto facade = makeFacade(false, true);
    EXPECT_TRUE(facade->isAutoColor());
    // a missing file and a folder: the reader says so, and the drivers get an empty list
    for (const std::string& unreadable : {std::string("/nonexistent/colours.txt"), kExamples}) {
        StderrCapture err;
        EXPECT_EQ(facade->loadWithPreLoader(unreadable.c_str()), 0) << unreadable;
        EXPECT_EQ(err.text(), "Unable to open " + unreadable + "\n");
    }
    EXPECT_TRUE(facade->isEffectsLoaded());
    EXPECT_FALSE(facade->isAutoColor());
    EXPECT_EQ(facade->getTimeScale(), 1u);
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 0").size(), 2u);

    EXPECT_EQ(facade->loadWithPreLoader((kExamples + "/campfire-colours.txt").c_str()), 0);
    EXPECT_EQ(facade->getTimeScale(), 25u);
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 10 0 2 3 4 4.5 5 6 7 8 10").size(), 1u);
}

TEST_F(ImmersaFacade, AnHttpLoadThatReachesNoServerFailsLikeAFailedDiskLoad) {
    auto facade = makeFacade();
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    StdoutCapture quiet;
    EXPECT_EQ(facade->loadSEMHTTP("http://127.0.0.1:9/", "scene.xml", false), 1);
    quiet.text();
    EXPECT_EQ(facade->getTimeScale(), 0u);
    EXPECT_TRUE(facade->isEffectsLoaded());
}

TEST_F(ImmersaFacade, FacadesShareTheDriversAndOnlyTheFirstOnesFlagCounts) {
    auto first = makeFacade(true);
    auto second = makeFacade(false);  // its flag is ignored
    EXPECT_EQ(journal.linesWith("created").size(), 1u);
    EXPECT_EQ(journal.linesWith("created driverFlag=1").size(), 1u);

    first.reset();
    EXPECT_TRUE(journal.linesWith("destroyed").empty());
    ASSERT_EQ(second->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    EXPECT_TRUE(second->playEffectAtTimeAbs(0.0));

    second.reset();
    EXPECT_EQ(journal.linesWith("alpha#1 destroyed").size(), 1u);
    EXPECT_EQ(journal.linesWith("alpha unloaded").size(), 1u);

    auto third = makeFacade(false);  // loads the plug-ins again, with its own flag
    EXPECT_EQ(journal.linesWith("alpha#1 created driverFlag=0").size(), 1u);
}

TEST_F(ImmersaFacade, AssignmentCopiesTheOtherFacadesStateAndSharesItsRegistry) {
    auto loaded = makeFacade();
    ASSERT_EQ(loaded->loadSEMFromDisk((kData + "/sem/groups-and-order.xml").c_str()), 0);
    auto fresh = makeFacade();
    EXPECT_FALSE(fresh->isEffectsLoaded());
    *fresh = *loaded;
    EXPECT_TRUE(fresh->isEffectsLoaded());
    EXPECT_EQ(fresh->getTimeScale(), 90u);
    EXPECT_TRUE(fresh->playEffectAtTimeAbs(1.0));
    // Each facade acquired the registry once, so destroying both releases it exactly once.
    loaded.reset();
    EXPECT_TRUE(journal.linesWith("destroyed").empty());
    fresh.reset();
    EXPECT_EQ(journal.linesWith("alpha#1 destroyed").size(), 1u);
}

TEST_F(ImmersaFacade, DeviceErrorsAreReportedInDriverOrderAndStayReadableUntilTheNextCall) {
    install({"beta.so", "nyi.so"}, "alpha.so;1;beta.so;1;nyi.so;1;");
    auto facade = makeFacade();
    _pair errors{};
    errors.messageCount = -1;
    EXPECT_EQ(facade->getDeviceErrorMessages(errors), 0);
    EXPECT_EQ(errors.messageCount, 0);

    facade->setVideoLength(-2.0);  // every probe driver raises an error
    EXPECT_EQ(facade->getDeviceErrorMessages(errors), 0);
    ASSERT_EQ(errors.messageCount, 3);
    // Driver order is the order every fan-out takes, here that of setVideoLength. The texts are
    // read after the call returned: the facade holds them.
    std::vector<std::string> expected;
    for (const std::string& line : journal.linesWith(" setVideoLength -2")) {
        const std::string driver = line.substr(0, line.find(' '));
        expected.push_back(driver == "nyi#1" ? "NYI" : driver + " cannot play a video of -2 s");
    }
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(errors.messages, errors.messages + 3), expected);
    EXPECT_EQ(facade->getDeviceErrorMessages(errors), 0);
    EXPECT_EQ(errors.messageCount, 0);  // collected means cleared
}

// The record has room for 255 texts: with more, none is reported and all are lost.
TEST_F(ImmersaFacade, AtMost255DeviceErrorsAreReportedAndMoreAreDropped) {
    for (int drivers : {255, 256}) {
        std::string list;
        for (int i = 0; i < drivers; ++i) {
            list += "alpha.so;1;";
        }
        folder.writePluginList(list);
        auto facade = makeFacade();
        facade->setVideoLength(-1.0);
        _pair errors{};
        const char* untouched = "untouched";
        errors.messages[0] = untouched;
        facade->getDeviceErrorMessages(errors);
        if (drivers == 255) {
            ASSERT_EQ(errors.messageCount, 255);
            for (int i = 0; i < 255; ++i) {
                EXPECT_NE(std::string(errors.messages[i]).find("cannot play a video of -1 s"),
                          std::string::npos);
            }
        } else {
            EXPECT_EQ(errors.messageCount, 0);
            EXPECT_EQ(errors.messages[0], untouched);
        }
        facade->getDeviceErrorMessages(errors);
        EXPECT_EQ(errors.messageCount, 0) << drivers;
    }
}

TEST_F(ImmersaFacade, PluginLoadingProblemsShowInTheContextErrorCode) {
    folder.addDriver("noentry.so");
    folder.writePluginList("noentry.so;1;alpha.so;1;");
    StderrCapture quiet;
    auto facade = makeFacade();
    EXPECT_EQ(facade->getDeviceContextErrorMessage(), 2);
}

// A driver that throws from every call: each facade operation still returns its result, the
// exceptions are reported on standard error, and automatic colour (on the host's thread and on the
// controller's) carries on.
TEST_F(ImmersaFacade, ExceptionsADriverThrowsNeverReachTheHost) {
    install({"throwingcalls.so"}, "throwingcalls.so;1;");
    StderrCapture err;
    {
        StdoutCapture quiet;
        Immersa facade(false, false, true, 16, 16);
        Immersa threaded(true, false, true, 16, 16);
        // a description that asks for automatic colour, so that it stays on
        ASSERT_EQ(facade.loadSEMFromDisk((kExamples + "/sunset-autocolor.xml").c_str()), 0);
        EXPECT_FALSE(facade.playEffectAtTimeAbs(1.0));
        EXPECT_FALSE(facade.playEffectAtTimeRel(0.1));
        EXPECT_EQ(facade.setVideoLength(10.0), 0);
        EXPECT_EQ(facade.activateDevice(100, true), 0);
        EXPECT_EQ(facade.activateAllDevices(false), 0);
        _pair errors{};
        EXPECT_EQ(facade.getDeviceErrorMessages(errors), 0);
        EXPECT_EQ(errors.messageCount, 0);
        std::vector<unsigned char> frame(16 * 16 * 3, 7);
        EXPECT_EQ(facade.lightFromPicture(frame.data(), 256), 1);
        // the controller thread outlives every exception of a frame and takes the next one
        for (std::size_t frames = 1; frames <= 2; ++frames) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (threaded.lightFromPicture(frame.data(), 256) != 5 &&
                   std::chrono::steady_clock::now() < deadline) {
            }
            while (journal.linesWith("thrower colorFrameDone").size() < frames + 1 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(journal.linesWith("thrower colorFrameDone").size(), frames + 1);
        }
        quiet.text();
    }
    const std::string reported = err.text();
    for (const char* line :
         {"ImmersaLib: driver throwingcalls.so: activateAllDevices failed: thrower refuses "
          "activateAllDevices; carrying on\n",
          "ImmersaLib: driver throwingcalls.so: playEffectAtTime failed: thrower refuses "
          "playEffectAtTime; carrying on\n",
          "ImmersaLib: driver throwingcalls.so: hasError failed: thrower refuses hasError; "
          "carrying on\n",
          "ImmersaLib: driver throwingcalls.so: setColor failed: thrower refuses setColor; "
          "carrying on\n",
          "ImmersaLib: driver throwingcalls.so: colorFrameDone failed: thrower refuses "
          "colorFrameDone; carrying on\n"}) {
        EXPECT_NE(reported.find(line), std::string::npos) << line << reported;
    }
    EXPECT_EQ(journal.linesWith("thrower destroyed").size(), 1u);
}

}  // namespace
}  // namespace immersa::test
