// Automatic colour as a host sees it, through the exported facade over a real light driver (the
// probe driver alpha declares device type 100): the colours of a frame, the results of
// lightFromPicture, what each load decides about automatic colour, the sampling steps, and
// threaded facades that play, take frames and end while frames are in flight.
#include "ColourJournal.h"
#include "Frames.h"
#include "facade/FacadeFixture.h"

#include <chrono>

namespace immersa::test {
namespace {

class FacadeAutoColor : public FacadeFixture {
  protected:
    void SetUp() override { install({"alpha.so", "beta.so"}, "alpha.so;1;beta.so;1;"); }

    std::unique_ptr<Immersa> makeColourFacade(bool threaded, bool autoColor, unsigned int width,
                                              unsigned int height) {
        StdoutCapture quiet;
        auto facade = std::make_unique<Immersa>(threaded, false, autoColor, width, height);
        quiet.text();
        return facade;
    }

    std::vector<std::string> modeCalls() const { return journal.linesWith("setAutoColorMode"); }

    const std::string sunset = kExamples + "/sunset-autocolor.xml";  // asks for automatic colour
    const std::string storm = kExamples + "/storm-scene.xml";        // does not
    const std::string campfire = kExamples + "/campfire-colours.txt";
};

TEST_F(FacadeAutoColor, EachFrameSendsTheEightRegionColoursThenFrameDone) {
    auto facade = makeColourFacade(false, true, 64, 48);
    EXPECT_EQ(modeCalls(), (std::vector<std::string>{"alpha#1 setAutoColorMode 1"}));
    journal.clear();
    Frame frame = uniformFrame(64, 48, {30, 60, 90, 255});
    EXPECT_EQ(facade->lightFromPicture(frame.data(), 512), 1);
    EXPECT_EQ(colourMessages(journal), sameColourEverywhere(30, 60, 90));
    EXPECT_EQ(journal.lines().back(), "alpha#1 colorFrameDone");
    EXPECT_EQ(journal.lines().size(), 9u);  // beta is no light device
}

// A picture lit only along its first row colours the back of the room, one lit along its last
// row the front.
TEST_F(FacadeAutoColor, TheFirstRowsOfAFrameAreTheBackOfTheRoomAndTheLastRowsTheFront) {
    auto facade = makeColourFacade(false, true, 60, 40);
    facade->setCACalculationRate(0, 0);
    for (const bool firstRow : {true, false}) {
        journal.clear();
        Frame frame = uniformFrame(60, 40, {0, 0, 0});
        for (std::uint32_t column = 0; column < 60; ++column) {
            setPixel(frame, 60, column, firstRow ? 0 : 39, {240, 240, 240});
        }
        ASSERT_EQ(facade->lightFromPicture(frame.data(), 1024), 1);
        const std::vector<ColourMessage> messages = colourMessages(journal);
        ASSERT_EQ(messages.size(), 8u);
        for (const ColourMessage& message : messages) {
            const bool lit =
                message.location.find(firstRow ? ":back" : ":front") != std::string::npos;
            EXPECT_EQ(message.red > 0, lit) << message;
        }
    }
}

TEST_F(FacadeAutoColor, ResultsOfLightFromPicture) {
    Frame frame = uniformFrame(32, 32, {1, 2, 3, 4});
    auto off = makeColourFacade(false, false, 32, 32);
    EXPECT_EQ(off->lightFromPicture(frame.data(), 512), -1);  // automatic colour is off
    EXPECT_EQ(off->lightFromPicture(frame.data(), 0), -1);

    auto direct = makeColourFacade(false, true, 32, 32);
    EXPECT_EQ(direct->lightFromPicture(frame.data(), 0), 0);  // none of the five formats
    EXPECT_EQ(direct->lightFromPicture(frame.data(), 513), 0);
    EXPECT_EQ(direct->lightFromPicture(nullptr, 512), 0);
    EXPECT_EQ(direct->lightFromPicture(frame.data(), 512), 1);

    auto threaded = makeColourFacade(true, true, 32, 32);
    EXPECT_EQ(threaded->lightFromPicture(frame.data(), 0), 0);
    EXPECT_EQ(threaded->lightFromPicture(frame.data(), 512), 5);
}

// The slow light driver keeps the controller thread busy with each frame for 20 ms, far longer
// than the host waits.
TEST_F(FacadeAutoColor, AThreadedFacadeDropsFramesWhileOneIsProcessed) {
    folder.addPlugin(IMMERSA_SLOWLIGHT_PATH);
    folder.writePluginList("slowlight.so;1;");
    Frame frame = uniformFrame(64, 36, {5, 6, 7, 0});
    auto facade = makeColourFacade(true, true, 64, 36);
    EXPECT_EQ(facade->lightFromPicture(frame.data(), 512), 5);
    ASSERT_TRUE(waitForFramesDone(journal, 1));
    // Until the controller thread gets to run, each frame replaces the one before it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int accepted = 0;
    int dropped = 0;
    while (dropped < 3 && std::chrono::steady_clock::now() < deadline) {
        const int result = facade->lightFromPicture(frame.data(), 512);
        ASSERT_TRUE(result == 4 || result == 5) << result;
        (result == 5 ? accepted : dropped)++;
    }
    EXPECT_EQ(dropped, 3);
    EXPECT_GE(accepted, 1);
    facade.reset();
    const std::size_t sent = journal.linesWith("colorFrameDone").size();
    EXPECT_LE(sent, 1u + accepted);
    EXPECT_EQ(journal.linesWith("slowlight setColor").size(), 8 * sent);
}

// Every row: how the facade is built, what was loaded before, the load, then which
// automatic-colour modes the light devices were told during that load and whether frames are
// processed afterwards.
TEST_F(FacadeAutoColor, EveryLoadDecidesAboutAutomaticColour) {
    struct Case {
        const char* name;
        bool builtWithAutoColor;
        std::vector<std::string> before;
        std::string load;
        std::vector<std::string> modes;
        bool framesFlow;
    };
    const Case cases[] = {
        {"a document that asks, automatic colour off: switched on and the devices told",
         false,
         {},
         sunset,
         {"alpha#1 setAutoColorMode 1"},
         true},
        {"a document that asks, automatic colour on: nothing more", true, {}, sunset, {}, true},
        {"a document that does not ask, with a controller: removed, the devices not told",
         true,
         {},
         storm,
         {},
         false},
        {"a document that does not ask, without a controller: the devices told off",
         false,
         {},
         storm,
         {"alpha#1 setAutoColorMode 0"},
         false},
        {"asking again after the controller was removed: a new one",
         true,
         {storm},
         sunset,
         {"alpha#1 setAutoColorMode 1"},
         true},
        {"a pre-loader file: the controller removed, the devices not told",
         true,
         {},
         campfire,
         {},
         false},
        {"a pre-loader file after automatic colour came from a load",
         false,
         {sunset},
         campfire,
         {},
         false},
    };
    Frame frame = uniformFrame(16, 16, {1, 2, 3});
    for (const Case& c : cases) {
        auto facade = makeColourFacade(false, c.builtWithAutoColor, 16, 16);
        for (const std::string& path : c.before) {
            ASSERT_EQ(facade->loadSEMFromDisk(path.c_str()), 0) << c.name;
        }
        journal.clear();
        const bool preloader = c.load == campfire;
        ASSERT_EQ(preloader ? facade->loadWithPreLoader(c.load.c_str())
                            : facade->loadSEMFromDisk(c.load.c_str()),
                  0)
            << c.name;
        EXPECT_EQ(modeCalls(), c.modes) << c.name;
        EXPECT_EQ(facade->isAutoColor(), c.framesFlow) << c.name;
        EXPECT_EQ(facade->lightFromPicture(frame.data(), 256), c.framesFlow ? 1 : -1) << c.name;
    }
}

// Row 1 lies between the rows the default steps read (0, 3, 6, ...).
TEST_F(FacadeAutoColor, StepsSetBeforeAutomaticColourIsOnAreNotKept) {
    Frame frame = uniformFrame(30, 30, {0, 0, 0});
    for (std::uint32_t column = 0; column < 30; ++column) {
        setPixel(frame, 30, column, 1, {0, 210, 0});
    }
    auto facade = makeColourFacade(false, false, 30, 30);
    EXPECT_EQ(facade->setCACalculationRate(0, 0), 0);  // no controller: nothing to act on
    ASSERT_EQ(facade->loadSEMFromDisk(sunset.c_str()), 0);
    journal.clear();
    ASSERT_EQ(facade->lightFromPicture(frame.data(), 256), 1);
    for (const ColourMessage& message : colourMessages(journal)) {
        EXPECT_EQ(message.green, 0) << message;
    }

    EXPECT_EQ(facade->setCACalculationRate(0, 0), 0);
    journal.clear();
    ASSERT_EQ(facade->lightFromPicture(frame.data(), 256), 1);
    const std::vector<ColourMessage> messages = colourMessages(journal);
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_GT(messages[1].green, 0);  // region 2, the corner of the first rows and columns
}

// The host plays while the controller thread sends colours to the same drivers, frames come
// faster than they are processed, and the facade ends with a frame in flight.
TEST_F(FacadeAutoColor, AThreadedFacadePlaysWhileItsColoursAreSentAndEndsCleanly) {
    Frame frame = uniformFrame(640, 360, {100, 0, 0, 255});
    for (int round = 0; round < 5; ++round) {
        journal.clear();
        auto facade = makeColourFacade(true, true, 640, 360);
        ASSERT_EQ(facade->loadSEMFromDisk(sunset.c_str()), 0);
        facade->setCACalculationRate(round % 2, 0);
        int accepted = 0;
        for (int i = 0; i < 200; ++i) {
            const int result = facade->lightFromPicture(frame.data(), 512);
            ASSERT_TRUE(result == 4 || result == 5) << result;
            accepted += result == 5 ? 1 : 0;
            facade->playEffectAtTimeRel(0.04);
        }
        facade.reset();
        EXPECT_GE(accepted, 1);
        EXPECT_EQ(journal.linesWith("alpha#1 playEffectAtTime").size(), 200u);
        EXPECT_EQ(journal.linesWith("alpha#1 destroyed").size(), 1u);
        // whole frames only, each of them red
        std::vector<std::string> colourLines;
        for (const std::string& line : journal.lines()) {
            if (line.find(" setColor ") != std::string::npos ||
                line.find(" colorFrameDone") != std::string::npos) {
                colourLines.push_back(line);
            }
        }
        ASSERT_EQ(colourLines.size() % 9, 0u);
        EXPECT_LE(colourLines.size() / 9, static_cast<std::size_t>(accepted));
        for (std::size_t i = 0; i < colourLines.size(); ++i) {
            EXPECT_NE(colourLines[i].find(i % 9 == 8 ? "colorFrameDone" : "setColor"),
                      std::string::npos)
                << colourLines[i];
        }
        for (const ColourMessage& message : colourMessages(journal)) {
            EXPECT_EQ(message.red, 100);
        }
    }
}

// b = a with automatic colour on both: b plays what a plays, a's controller included, and the
// controller b had is let go. Both facades are destroyed, in either order; under the
// AddressSanitizer build a controller freed twice, used after it was freed or never freed stops
// the test.
TEST_F(FacadeAutoColor, AssignedFacadesShareTheColourControllerAndBothEndCleanly) {
    Frame large = uniformFrame(64, 48, {200, 100, 50});
    for (const bool threaded : {false, true}) {
        for (const bool sourceGoesFirst : {true, false}) {
            journal.clear();
            auto source = makeColourFacade(threaded, true, 64, 48);
            auto target = makeColourFacade(threaded, true, 32, 32);
            *target = *target;  // assigning a facade to itself changes nothing
            *target = *source;
            std::size_t framesSent = 0;
            auto offer = [&](Immersa& facade) {
                // a's controller and frame size: a frame of b's old size would be refused
                ASSERT_EQ(facade.lightFromPicture(large.data(), 256), threaded ? 5 : 1);
                ASSERT_TRUE(waitForFramesDone(journal, ++framesSent));
            };
            offer(*target);
            offer(*source);
            (sourceGoesFirst ? source : target).reset();
            Immersa& survivor = sourceGoesFirst ? *target : *source;
            offer(survivor);  // the controller lives on with its last holder
            EXPECT_EQ(colourMessages(journal).back(), sameColourEverywhere(200, 100, 50).back());
            (sourceGoesFirst ? target : source).reset();
            EXPECT_EQ(journal.linesWith("alpha#1 colorFrameDone").size(), framesSent);
        }
    }
}

}  // namespace
}  // namespace immersa::test
