// The simulator window on a real X server (Xvfb): what it shows after known effects and colours,
// one window per process, its fixed title, a clean end, and painting while colours and playback
// arrive on two threads.
#include "WindowPixelChecks.h"
#include "WindowProbe.h"

#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"
#include "support/XvfbServer.h"

#include <immersa/ClassificationSchemes.h>
#include <immersa/DeviceInterface.h>
#include <immersa/Immersa.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <memory>
#include <thread>

namespace glowpane::test {
namespace {

using namespace std::chrono_literals;
using immersa::test::ScopedEnvironment;
using CS = ClassificationSchemes;

const std::string kTitle = "Glowpane Simulator Window";
const Pixel kBackground{200, 200, 200};
const Pixel kBlue{0, 0, 255};

// The plug-in loaded straight from its file, for tests that talk to the driver object itself.
class GlowpanePlugin {
  public:
    GlowpanePlugin() : handle_(dlopen(IMMERSA_GLOWPANE_PATH, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ != nullptr) {
            entry_ = reinterpret_cast<DeviceDriverEntry>(dlsym(handle_, "ctor_b_InitDeviceDriver"));
        }
    }
    ~GlowpanePlugin() {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    std::unique_ptr<DeviceInterface> create() const {
        return std::unique_ptr<DeviceInterface>(entry_ != nullptr ? entry_(false) : nullptr);
    }

  private:
    void* handle_;
    DeviceDriverEntry entry_ = nullptr;
};

class SimulatorWindowTest : public testing::Test {
  protected:
    immersa::test::XvfbServer xvfb;
    ScopedEnvironment display{"DISPLAY", xvfb.display()};
    WindowProbe probe{xvfb.display()};
    immersa::test::StdoutCapture quiet;  // the driver's module line
};

TEST_F(SimulatorWindowTest, GaugesShowWhatADescriptionPlayedThroughTheLibrarySets) {
    immersa::test::InstallationFolder folder;
    folder.addPlugin(IMMERSA_GLOWPANE_PATH);
    folder.writePluginList("glowpane.so;1;");
    ScopedEnvironment installation("IMMERSA", folder.path());
    Immersa facade(false, false, false, 640, 360);
    ASSERT_EQ(facade.loadSEMFromDisk(IMMERSA_TEST_DATA_DIR "/sem/gauges-half.xml"), 0);
    facade.playEffectAtTimeAbs(0.0);

    const Window window = probe.waitForWindow(kTitle, 20s);
    ASSERT_NE(window, 0u);
    const Image image = probe.captureWhen(
        window, [](const Image& shot) { return shot.at(30, 150) == kBlue; }, 20s);
    ASSERT_GE(image.width, 400);
    ASSERT_GE(image.height, 300);  // the whole drawing is in the client area
    expectHalfFullGaugesAndBlackCells(image, kBackground);
}

TEST_F(SimulatorWindowTest, ColourMessagesPaintTheirCellsInsideBlackFrames) {
    GlowpanePlugin plugin;
    std::unique_ptr<DeviceInterface> driver = plugin.create();
    ASSERT_NE(driver, nullptr);
    const Window window = probe.waitForWindow(kTitle, 20s);
    ASSERT_NE(window, 0u);

    driver->setColor(CS::locationTerm(CS::left, CS::anyPosition, CS::back), 255, 0, 0);         // 0
    driver->setColor(CS::locationTerm(CS::center, CS::anyPosition, CS::midway), 300, -5, 128);  // 4
    driver->setColor(CS::locationTerm(CS::anyPosition, CS::top, CS::front), 10, 200, 30);  // 6-8
    const Image image = probe.captureWhen(
        window,
        [](const Image& shot) {
            return middleOfCell(shot, 8) == Pixel{10, 200, 30};
        },
        20s);
    expectThreeColourMessages(image);

    driver.reset();  // the window goes with its driver
    EXPECT_TRUE(probe.waitForNoWindow(kTitle, 20s));
}

TEST_F(SimulatorWindowTest, OneWindowPerProcessAndALaterDriverGetsItBack) {
    GlowpanePlugin plugin;
    std::unique_ptr<DeviceInterface> first = plugin.create();
    ASSERT_NE(probe.waitForWindow(kTitle, 20s), 0u);
    std::unique_ptr<DeviceInterface> second = plugin.create();
    std::this_thread::sleep_for(300ms);  // time enough for a second window to show, if it did
    EXPECT_EQ(probe.windowsTitled(kTitle).size(), 1u);

    first.reset();
    EXPECT_TRUE(probe.waitForNoWindow(kTitle, 20s));
    second.reset();
    std::unique_ptr<DeviceInterface> third = plugin.create();
    EXPECT_NE(probe.waitForWindow(kTitle, 20s), 0u);
}

TEST_F(SimulatorWindowTest, TheTitleCannotBeChanged) {
    GlowpanePlugin plugin;
    std::unique_ptr<DeviceInterface> driver = plugin.create();
    const Window window = probe.waitForWindow(kTitle, 20s);
    ASSERT_NE(window, 0u);
    probe.rename(window, "Something Else");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (probe.title(window) != kTitle && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(probe.title(window), kTitle);
}

TEST_F(SimulatorWindowTest, ADriverDestroyedBeforeItsWindowExistsLeavesNothingBehind) {
    GlowpanePlugin plugin;
    for (int i = 0; i < 20; ++i) {
        plugin.create().reset();  // created and destroyed at once, window or not
    }
    EXPECT_TRUE(probe.waitForNoWindow(kTitle, 20s));
    std::unique_ptr<DeviceInterface> driver = plugin.create();  // the slot was given back
    EXPECT_NE(probe.waitForWindow(kTitle, 20s), 0u);
}

TEST_F(SimulatorWindowTest, ColoursOnOneThreadWhilePlaybackRunsOnAnother) {
    GlowpanePlugin plugin;
    std::unique_ptr<DeviceInterface> driver = plugin.create();
    const Window window = probe.waitForWindow(kTitle, 20s);
    ASSERT_NE(window, 0u);
    std::vector<std::unique_ptr<EffectEntry>> owned;
    std::vector<EffectEntry*> effects;
    for (int i = 0; i < 100; ++i) {
        owned.push_back(std::make_unique<EffectEntry>());
        owned.back()->kind = i % 2 == 0 ? EffectKind::Wind : EffectKind::Vibration;
        owned.back()->time = i / 10.0;
        owned.back()->setAttribute("activate", "true");
        owned.back()->setAttribute("intensity-value", std::to_string(i));
        effects.push_back(owned.back().get());
    }
    driver->setEffects(effects);
    const std::string everywhere =
        CS::locationTerm(CS::anyPosition, CS::anyPosition, CS::anyPosition);
    std::thread colours([&] {
        for (int i = 0; i < 2000; ++i) {
            driver->setColor(everywhere, i % 256, (i * 7) % 256, (i * 13) % 256);
        }
        driver->setColor(everywhere, 1, 2, 3);
    });
    for (int round = 0; round < 5; ++round) {
        for (int tenth = 0; tenth < 100; ++tenth) {
            driver->playEffectAtTime(tenth / 10.0);
        }
    }
    colours.join();
    driver->playEffectAtTime(9.9);
    const Image image = probe.captureWhen(
        window,
        [](const Image& shot) {
            return middleOfCell(shot, 4) == Pixel{1, 2, 3};
        },
        20s);
    for (int cell = 0; cell < 9; ++cell) {
        EXPECT_EQ(middleOfCell(image, cell), (Pixel{1, 2, 3})) << cell;
    }
    EXPECT_EQ(image.at(30, 189 - 98 * 190 / 100 + 1), kBlue);  // wind 98 % at the last tick
}

TEST(SimulatorWithoutXServer, AnUnreachableDisplayLeavesTheDriverWorkingWithoutAWindow) {
    ScopedEnvironment display("DISPLAY", ":31999");
    immersa::test::StdoutCapture out;
    GlowpanePlugin plugin;
    std::unique_ptr<DeviceInterface> driver = plugin.create();
    ASSERT_NE(driver, nullptr);
    EffectEntry wind;
    wind.kind = EffectKind::Wind;
    wind.time = 0.0;
    wind.setAttribute("activate", "true");
    driver->setEffects({&wind});
    EXPECT_TRUE(driver->playEffectAtTime(0.0));
    driver.reset();
    EXPECT_EQ(out.text(),
              "Found handle of the module!\n"
              "glowpane: no display to show the simulator window on (DISPLAY is not set or no X "
              "server answers); effects are still played, without a window\n");
}

}  // namespace
}  // namespace glowpane::test
