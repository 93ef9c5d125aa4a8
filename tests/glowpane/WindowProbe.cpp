// The window probe on Xlib.
#include "WindowProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <thread>

namespace glowpane::test {

namespace {

// Windows come and go while the probe looks; asking about one that just went is no failure.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

int channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return static_cast<int>((pixel >> shift) & mask);
}

}  // namespace

WindowProbe::WindowProbe(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to " + display);
    }
    XSetErrorHandler(ignoreErrors);
}

WindowProbe::~WindowProbe() {
    XCloseDisplay(display_);
}

std::vector<Window> WindowProbe::windowsTitled(const std::string& wanted) {
    std::vector<Window> found;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    XSync(display_, False);
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) {
        return found;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && title(children[i]) == wanted) {
            found.push_back(children[i]);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

Window WindowProbe::waitForWindow(const std::string& wanted, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
        const std::vector<Window> found = windowsTitled(wanted);
        if (found.size() == 1) {
            return found[0];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

bool WindowProbe::waitForNoWindow(const std::string& wanted, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
        if (windowsTitled(wanted).empty()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

Image WindowProbe::capture(Window window) {
    Image image;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return image;
    }
    XImage* shot = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return image;
    }
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.reserve(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.pixels.push_back({static_cast<std::uint8_t>(channel(pixel, shot->red_mask)),
                                    static_cast<std::uint8_t>(channel(pixel, shot->green_mask)),
                                    static_cast<std::uint8_t>(channel(pixel, shot->blue_mask))});
        }
    }
    XDestroyImage(shot);
    return image;
}

Image WindowProbe::captureWhen(Window window, const std::function<bool(const Image&)>& done,
                               std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    Image image = capture(window);
    while (!(image.width > 0 && done(image)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        image = capture(window);
    }
    return image;
}

std::string WindowProbe::title(Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        text = name;
        XFree(name);
    }
    return text;
}

void WindowProbe::rename(Window window, const std::string& newTitle) {
    XStoreName(display_, window, newTitle.c_str());
    XFlush(display_);
}

}  // namespace glowpane::test
