// The simulator window on Windows (under Wine on an X server): what the screen shows after known
// effects and colours, one window per process, its fixed title and its end with the driver.
#include "platform/DynamicLibrary.h"

#include "../WindowPixelChecks.h"

#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"

#include <immersa/ClassificationSchemes.h>
#include <immersa/DeviceInterface.h>
#include <immersa/Immersa.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace glowpane::test {
namespace {

using namespace std::chrono_literals;
using immersa::test::ScopedEnvironment;
using CS = ClassificationSchemes;

const wchar_t* const kTitle = L"Glowpane Simulator Window";
const wchar_t* const kClass = L"GlowpaneClass";

struct Pixel {
    int red, green, blue;
    bool operator==(const Pixel& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

std::ostream& operator<<(std::ostream& out, const Pixel& pixel) {
    return out << "(" << pixel.red << ", " << pixel.green << ", " << pixel.blue << ")";
}

const Pixel kBlue{0, 0, 255};

Pixel background() {
    const COLORREF color = GetSysColor(COLOR_SCROLLBAR);
    return {GetRValue(color), GetGValue(color), GetBValue(color)};
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// What the window's client area shows on the screen, copied out of its device context.
Image capture(HWND window) {
    Image image;
    RECT client{};
    GetClientRect(window, &client);
    image.width = client.right;
    image.height = client.bottom;
    if (image.width <= 0 || image.height <= 0) {
        return image;
    }
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, image.width, image.height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* bgra = static_cast<const unsigned char*>(bits);
    for (int i = 0; i < image.width * image.height; ++i) {
        image.pixels.push_back({bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]});
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return image;
}

Image captureWhen(HWND window, const std::function<bool(const Image&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    Image image = capture(window);
    while (!(image.width > 0 && done(image)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        image = capture(window);
    }
    return image;
}

// The visible simulator windows of this process (test programs may run side by side on one
// desktop).
std::vector<HWND> simulatorWindows() {
    std::vector<HWND> found;
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, kClass, kTitle)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (IsWindowVisible(window) && owner == GetCurrentProcessId()) {
            found.push_back(window);
        }
    }
    return found;
}

HWND waitForWindow() {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (simulatorWindows().size() != 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    const std::vector<HWND> windows = simulatorWindows();
    return windows.size() == 1 ? windows.front() : nullptr;
}

bool waitForNoWindow() {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!simulatorWindows().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    return simulatorWindows().empty();
}

std::wstring titleOf(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

// The plug-in loaded straight from its file, for tests that talk to the driver object itself.
class GlowpanePlugin {
  public:
    GlowpanePlugin()
        : library_(immersa::platform::DynamicLibrary::load(IMMERSA_GLOWPANE_PATH, reason_)) {
        if (library_ != nullptr) {
            entry_ =
                reinterpret_cast<DeviceDriverEntry>(library_->symbol(IMMERSA_DRIVER_ENTRY_NAME));
        }
    }
    std::unique_ptr<DeviceInterface> create() const {
        return std::unique_ptr<DeviceInterface>(entry_ != nullptr ? entry_(false) : nullptr);
    }

  private:
    std::string reason_;
    std::unique_ptr<immersa::platform::DynamicLibrary> library_;
    DeviceDriverEntry entry_ = nullptr;
};

class Win32SimulatorWindowTest : public testing::Test {
  protected:
    immersa::test::StdoutCapture quiet;  // the driver's module line
};

TEST_F(Win32SimulatorWindowTest, GaugesShowWhatADescriptionPlayedThroughTheLibrarySets) {
    immersa::test::InstallationFolder folder;
    folder.addPlugin(IMMERSA_GLOWPANE_PATH);
    folder.writePluginList("glowpane.dll;1;");
    ScopedEnvironment installation("IMMERSA", folder.path());
    Immersa facade(false, false, false, 640, 360);
    ASSERT_EQ(facade.loadSEMFromDisk(IMMERSA_TEST_DATA_DIR "/sem/gauges-half.xml"), 0);
    facade.playEffectAtTimeAbs(0.0);

    HWND window = waitForWindow();
    ASSERT_NE(window, nullptr);
    const Image image =
        captureWhen(window, [](const Image& shot) { return shot.at(30, 150) == kBlue; });
    ASSERT_GE(image.width, 400);
    ASSERT_GE(image.height, 300);  // the whole drawing is in the client area
    expectHalfFullGaugesAndBlackCells(image, background());
}

TEST_F(Win32SimulatorWindowTest, ColourMessagesPaintTheirCellsInsideBlackFramesUntilTheDriverGoes) {
    GlowpanePlugin plugin;
    std::unique_ptr<DeviceInterface> driver = plugin.create();
    ASSERT_NE(driver, nullptr);
    HWND window = waitForWindow();
    ASSERT_NE(window, nullptr);

    driver->setColor(CS::locationTerm(CS::left, CS::anyPosition, CS::back), 255, 0, 0);         // 0
    driver->setColor(CS::locationTerm(CS::center, CS::anyPosition, CS::midway), 300, -5, 128);  // 4
    driver->setColor(CS::locationTerm(CS::anyPosition, CS::top, CS::front), 10, 200, 30);  // 6-8
    const Image image = captureWhen(window, [](const Image& shot) {
        return middleOfCell(shot, 8) == Pixel{10, 200, 30};
    });
    expectThreeColourMessages(image);

    driver.reset();  // the window goes with its driver
    EXPECT_TRUE(waitForNoWindow());
}

TEST_F(Win32SimulatorWindowTest, OneWindowPerProcessAndALaterDriverGetsItBack) {
    GlowpanePlugin plugin;
    std::unique_ptr<DeviceInterface> first = plugin.create();
    ASSERT_NE(waitForWindow(), nullptr);
    std::unique_ptr<DeviceInterface> second = plugin.create();
    std::this_thread::sleep_for(300ms);  // time enough for a second window to show, if it did
    EXPECT_EQ(simulatorWindows().size(), 1u);

    first.reset();
    EXPECT_TRUE(waitForNoWindow());
    second.reset();
    for (int i = 0; i < 20; ++i) {
        plugin.create().reset();  // created and destroyed at once, window or not
    }
    EXPECT_TRUE(waitForNoWindow());
    std::unique_ptr<DeviceInterface> third = plugin.create();
    EXPECT_NE(waitForWindow(), nullptr);
}

TEST_F(Win32SimulatorWindowTest, TheTitleCannotBeChangedNorTheWindowClosed) {
    GlowpanePlugin plugin;
    std::unique_ptr<DeviceInterface> driver = plugin.create();
    HWND window = waitForWindow();
    ASSERT_NE(window, nullptr);
    SetWindowTextW(window, L"Something Else");  // sent to the window thread, which refuses it
    EXPECT_EQ(titleOf(window), kTitle);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
}

}  // namespace
}  // namespace glowpane::test
