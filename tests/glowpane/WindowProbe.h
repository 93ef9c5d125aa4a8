// Looks at the simulator window from outside, through a connection of the test's own: finds it by
// its title and reads its pixels.
#ifndef IMMERSA_TESTS_GLOWPANE_WINDOWPROBE_H
#define IMMERSA_TESTS_GLOWPANE_WINDOWPROBE_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's connection; Xlib's own header stays out of the tests (its macros clash)

namespace glowpane::test {

// An X window id.
using Window = unsigned long;

struct Pixel {
    std::uint8_t red, green, blue;
    bool operator==(const Pixel& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

class WindowProbe {
  public:
    explicit WindowProbe(const std::string& display);
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    // The viewable top-level windows titled title.
    std::vector<Window> windowsTitled(const std::string& title);
    // Waits (up to patience) until exactly one viewable window carries title; 0 if none does.
    Window waitForWindow(const std::string& title, std::chrono::seconds patience);
    // Waits (up to patience) until no viewable window carries title.
    bool waitForNoWindow(const std::string& title, std::chrono::seconds patience);

    Image capture(Window window);
    // Captures until done(image) holds or patience runs out; returns the last capture.
    Image captureWhen(Window window, const std::function<bool(const Image&)>& done,
                      std::chrono::seconds patience);

    std::string title(Window window);
    void rename(Window window, const std::string& title);

  private:
    _XDisplay* display_;
};

}  // namespace glowpane::test

#endif
