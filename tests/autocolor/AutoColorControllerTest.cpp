// The colour controller over a registry of real test drivers: the results of processFrame, the
// colours a frame sends, threaded mode's bands, drops and steps, and controllers that end while
// frames are in flight.
#include "autocolor/AutoColorController.h"

#include "ColourJournal.h"
#include "Frames.h"
#include "devices/RegistryFixture.h"
#include "platform/Processor.h"

#include <chrono>
#include <memory>
#include <thread>

namespace immersa {
namespace {

using test::Frame;
using test::uniformFrame;

class ColourController : public test::RegistryFixture {
  protected:
    void SetUp() override { registry = &load({"alpha.so", "beta.so"}, "alpha.so;1;beta.so;1;"); }

    std::unique_ptr<AutoColorController> makeController(std::uint32_t width, std::uint32_t height,
                                                        bool threaded, std::uint32_t workers = 3) {
        return std::make_unique<AutoColorController>(
            registry, std::make_unique<ColorAlgorithm>(height, width), threaded, workers);
    }

    DeviceContext* registry = nullptr;
};

TEST_F(ColourController, AFrameSendsEightColoursInRegionOrderThenFrameDoneToLightDevicesOnly) {
    for (bool threaded : {false, true}) {
        journal.clear();
        auto controller = makeController(64, 36, threaded);
        const Frame frame = uniformFrame(64, 36, {40, 50, 60});
        EXPECT_EQ(controller->processFrame(frame.data(), 256, 64, 36), threaded ? 5 : 1);
        ASSERT_TRUE(test::waitForFramesDone(journal, 1));
        EXPECT_EQ(test::colourMessages(journal), test::sameColourEverywhere(40, 50, 60));
        const std::vector<std::string> lines = journal.lines();
        ASSERT_EQ(lines.size(), 9u);  // beta declares no type 100 and hears nothing
        EXPECT_EQ(lines.back(), "alpha#1 colorFrameDone");
    }
}

TEST_F(ColourController, AnUnknownFormatOrNoFrameIsNotSampledInEitherMode) {
    const Frame frame = uniformFrame(8, 8, {1, 2, 3, 4});
    for (bool threaded : {false, true}) {
        auto controller = makeController(8, 8, threaded);
        for (int pixelFormat : {0, 1, 511, 2048}) {
            EXPECT_EQ(controller->processFrame(frame.data(), pixelFormat, 8, 8), 0) << pixelFormat;
        }
        EXPECT_EQ(controller->processFrame(nullptr, 512, 8, 8), 0);
        // a frame size other than the algorithm's would be read past its end
        EXPECT_EQ(controller->processFrame(frame.data(), 512, 16, 8), 0);
    }
    EXPECT_TRUE(journal.lines().empty());
}

// 480 rows on seven workers: bands of 68 rows, so rows 476 to 479 are never sampled in threaded
// mode; a frame white only there stays black. Direct mode reads them.
TEST_F(ColourController, ThreadedBandsLeaveTheLastHeightModWorkersRowsOut) {
    Frame frame = uniformFrame(8, 480, {0, 0, 0});
    for (std::uint32_t row = 476; row < 480; ++row) {
        for (std::uint32_t column = 0; column < 8; ++column) {
            test::setPixel(frame, 8, column, row, {255, 255, 255});
        }
    }
    auto threaded = makeController(8, 480, true, 7);
    threaded->setSteps(0, 0);
    ASSERT_EQ(threaded->processFrame(frame.data(), 256, 8, 480), 5);
    ASSERT_TRUE(test::waitForFramesDone(journal, 1));
    EXPECT_EQ(test::colourMessages(journal), test::sameColourEverywhere(0, 0, 0));

    journal.clear();
    auto direct = makeController(8, 480, false);
    direct->setSteps(0, 0);
    ASSERT_EQ(direct->processFrame(frame.data(), 256, 8, 480), 1);
    const std::vector<test::ColourMessage> messages = test::colourMessages(journal);
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_GT(messages[7].red, 0);  // region 8, the middle of the last rows
}

// The workers read the steps afresh for every frame.
TEST_F(ColourController, NewStepsApplyFromTheNextFrame) {
    Frame frame = uniformFrame(30, 30, {0, 0, 0, 0});
    for (std::uint32_t column = 0; column < 30; ++column) {
        test::setPixel(frame, 30, column, 1, {200, 0, 0, 0});  // row 1: skipped by the defaults
    }
    auto controller = makeController(30, 30, true);
    EXPECT_EQ(controller->getStepX(), 10);
    EXPECT_EQ(controller->getStepY(), 2);
    ASSERT_EQ(controller->processFrame(frame.data(), 512, 30, 30), 5);
    ASSERT_TRUE(test::waitForFramesDone(journal, 1));
    EXPECT_EQ(test::colourMessages(journal)[0].red, 0);

    controller->setSteps(0, 0);
    ASSERT_EQ(controller->processFrame(frame.data(), 512, 30, 30), 5);
    ASSERT_TRUE(test::waitForFramesDone(journal, 2));
    EXPECT_GT(test::colourMessages(journal)[8].red, 0);  // region 1 of the second frame
}

// Frames offered as fast as the host can: while one is processed the others are dropped (4),
// every accepted one is copied (5), and each frame sent is a whole frame of eight colours.
TEST_F(ColourController, FramesOfferedWhileOneIsProcessedAreDropped) {
    // on one worker a frame this size takes longer than the host's wait of 1 ms
    const std::uint32_t width = 3840;
    const std::uint32_t height = 2160;
    const Frame frame = uniformFrame(width, height, {9, 8, 7, 255});
    auto controller = makeController(width, height, true, 1);
    controller->setSteps(0, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int accepted = 0;
    int dropped = 0;
    while ((dropped < 3 || accepted < 3) && std::chrono::steady_clock::now() < deadline) {
        const int result = controller->processFrame(frame.data(), 512, width, height);
        ASSERT_TRUE(result == 4 || result == 5) << result;
        (result == 5 ? accepted : dropped)++;
    }
    EXPECT_GE(dropped, 3);
    EXPECT_GE(accepted, 3);
    controller.reset();  // the frame in flight is finished and sent
    const std::size_t sent = journal.linesWith("colorFrameDone").size();
    EXPECT_GE(sent, 1u);
    EXPECT_LE(sent, static_cast<std::size_t>(accepted));
    EXPECT_EQ(test::colourMessages(journal).size(), 8 * sent);
    for (const test::ColourMessage& message : test::colourMessages(journal)) {
        EXPECT_EQ(message.red, 9);
    }
}

TEST_F(ColourController, ThreadedControllersEndCleanlyIdleOrInTheMiddleOfAFrame) {
    const Frame frame = uniformFrame(640, 360, {1, 2, 3});
    for (int i = 0; i < 40; ++i) {
        auto controller = makeController(640, 360, true, 4);
        if (i % 4 != 0) {
            controller->setSteps(0, 0);
            controller->processFrame(frame.data(), 256, 640, 360);
        }
        if (i % 4 == 1) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // nothing is half sent: every frame done follows its eight colours
    const std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(lines.size() % 9, 0u);
    for (std::size_t i = 8; i < lines.size(); i += 9) {
        EXPECT_EQ(lines[i], "alpha#1 colorFrameDone");
    }
}

// A translucent frame gives the plain colour scaled by its average alpha, 128 / 255 (which also
// holds when the workers' band sums are added together: their alpha must come along.) Three-byte
// formats have no alpha and give the plain colour.
TEST_F(ColourController, TranslucentFramesGiveTheColourScaledByTheAverageAlpha) {
    struct Case {
        int pixelFormat;
        std::vector<std::uint8_t> pixel;
        int red, green, blue;
    };
    const Case cases[] = {
        {256, {200, 100, 50}, 200, 100, 50},      {512, {200, 100, 50, 128}, 100, 50, 25},
        {768, {128, 200, 100, 50}, 100, 50, 25},  {1280, {50, 100, 200, 128}, 100, 50, 25},
        {512, {200, 100, 50, 255}, 200, 100, 50},
    };
    for (bool threaded : {false, true}) {
        for (const Case& c : cases) {
            journal.clear();
            auto controller = makeController(40, 30, threaded);
            controller->setSteps(0, 0);  // every region gets pixels
            const Frame frame = uniformFrame(40, 30, c.pixel);
            ASSERT_EQ(controller->processFrame(frame.data(), c.pixelFormat, 40, 30),
                      threaded ? 5 : 1);
            ASSERT_TRUE(test::waitForFramesDone(journal, 1));
            EXPECT_EQ(test::colourMessages(journal),
                      test::sameColourEverywhere(c.red, c.green, c.blue))
                << c.pixelFormat << (threaded ? " threaded" : " direct");
        }
    }
}

TEST_F(ColourController, TheGroupVariantIsUsedWhereTheProcessorReportsMMX) {
    auto controller = makeController(8, 8, false);
    EXPECT_EQ(controller->getHasMMX(), platform::hasMMX());
    EXPECT_EQ(controller->getUseFourPixelGroups(), controller->getHasMMX());
#if defined(__x86_64__)
    EXPECT_TRUE(platform::hasMMX());  // every x86-64 processor has it
#endif
    if (controller->getHasMMX()) {
        EXPECT_TRUE(controller->setUseFourPixelGroups(false));
        EXPECT_FALSE(controller->getUseFourPixelGroups());
        EXPECT_TRUE(controller->setUseFourPixelGroups(true));
        EXPECT_TRUE(controller->getUseFourPixelGroups());
    } else {
        EXPECT_FALSE(controller->setUseFourPixelGroups(true));
        EXPECT_FALSE(controller->getUseFourPixelGroups());
    }
}

}  // namespace
}  // namespace immersa
