// The simulator window on X11. Its thread owns the X connection: it opens the display, creates the
// window, and waits on the connection and on a wake-up pipe that repaint and quit requests from
// other threads write to. No other thread makes an X call.
#include "SimulatorWindow.h"

#include "PaintPlan.h"
#include "PaintState.h"
#include "WindowThreadStart.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace glowpane {

namespace {

const char* const kTitle = "Glowpane Simulator Window";

// Pixel values of the display's default visual.
class Palette {
  public:
    Palette(Display* display, int screen)
        : display_(display),
          visual_(DefaultVisual(display, screen)),
          colormap_(DefaultColormap(display, screen)) {}

    unsigned long pixel(Rgb color) {
        if (visual_->c_class == TrueColor) {
            return channel(color.red, visual_->red_mask) |
                   channel(color.green, visual_->green_mask) |
                   channel(color.blue, visual_->blue_mask);
        }
        XColor exact{};
        exact.red = static_cast<unsigned short>(color.red * 257);
        exact.green = static_cast<unsigned short>(color.green * 257);
        exact.blue = static_cast<unsigned short>(color.blue * 257);
        return XAllocColor(display_, colormap_, &exact) ? exact.pixel : BlackPixel(display_, 0);
    }

  private:
    // value (0..255) scaled into the bits of mask
    static unsigned long channel(unsigned value, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        int bits = 0;
        while ((mask >> bits) & 1) {
            ++bits;
        }
        const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                               : static_cast<unsigned long>(value) >> (8 - bits);
        return scaled << shift;
    }

    Display* display_;
    Visual* visual_;
    Colormap colormap_;
};

class X11SimulatorWindow : public SimulatorWindow {
  public:
    X11SimulatorWindow() {
        if (pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
            wakePipe_[0] = wakePipe_[1] = -1;
            started_.finish();
            return;
        }
        try {
            thread_ = std::thread(&X11SimulatorWindow::run, this);
        } catch (const std::system_error&) {
            // no thread, no window: the driver works on without one
            started_.finish();
        }
    }

    ~X11SimulatorWindow() override {
        quit_.store(true);
        wake();
        if (thread_.joinable()) {
            thread_.join();
        }
        for (int fd : wakePipe_) {
            if (fd >= 0) {
                close(fd);
            }
        }
        if (holdsSlot_) {
            giveBackWindowSlot();
        }
    }

    void requestRepaint() override { wake(); }

    bool isShown() const override { return shown_.load(); }

    void waitUntilStarted() const override { started_.wait(); }

  private:
    void wake() {
        if (wakePipe_[1] >= 0) {
            const char byte = 1;
            // a full pipe already holds a request: nothing is lost
            (void)!write(wakePipe_[1], &byte, 1);
        }
    }

    void run();
    void eventLoop(Display* display, Window window);
    void paint(Display* display, Window window, Pixmap buffer, GC gc, Palette& palette);

    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> quit_{false};
    std::atomic<bool> shown_{false};
    bool holdsSlot_ = false;  // written by the window thread, read after joining it
    StartSignal started_;     // the start is over, however it ended: for waitUntilStarted
    std::thread thread_;
};

void X11SimulatorWindow::run() {
    announceOwnModule();
    if (!takeWindowSlot()) {
        started_.finish();
        return;  // another driver of this process shows the window
    }
    holdsSlot_ = true;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        printLine(
            "glowpane: no display to show the simulator window on (DISPLAY is not set or no X "
            "server answers); effects are still played, without a window");
        started_.finish();
        return;
    }
    const int screen = DefaultScreen(display);
    Palette palette(display, screen);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kClientWidth, kClientHeight,
                            0, BlackPixel(display, screen), palette.pixel(kBackgroundColor));
    XStoreName(display, window, kTitle);
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kTitle),
                    static_cast<int>(std::strlen(kTitle)));
    XClassHint classHint{const_cast<char*>("glowpane"), const_cast<char*>("GlowpaneClass")};
    XSetClassHint(display, window, &classHint);
    // A fixed size: the window cannot be resized.
    XSizeHints* size = XAllocSizeHints();
    size->flags = PMinSize | PMaxSize;
    size->min_width = size->max_width = kClientWidth;
    size->min_height = size->max_height = kClientHeight;
    XSetWMNormalHints(display, window, size);
    XFree(size);
    // The user cannot close the window; it goes with its driver.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask | StructureNotifyMask | PropertyChangeMask);
    XMapWindow(display, window);
    XFlush(display);
    started_.finish();

    eventLoop(display, window);

    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

void X11SimulatorWindow::eventLoop(Display* display, Window window) {
    const int screen = DefaultScreen(display);
    Palette palette(display, screen);
    const Pixmap buffer = XCreatePixmap(display, window, kClientWidth, kClientHeight,
                                        static_cast<unsigned>(DefaultDepth(display, screen)));
    const GC gc = XCreateGC(display, window, 0, nullptr);
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    bool mapped = false;
    bool paintWanted = false;

    while (!quit_.load()) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
                case MapNotify:
                    mapped = true;
                    paintWanted = true;
                    break;
                case UnmapNotify:
                    mapped = false;
                    break;
                case Expose:
                    paintWanted = paintWanted || event.xexpose.count == 0;
                    break;
                case PropertyNotify:
                    // the title cannot be changed: whoever renames the window, it gets its name
                    // back
                    if (event.xproperty.atom == XA_WM_NAME || event.xproperty.atom == netWmName) {
                        char* name = nullptr;
                        if (XFetchName(display, window, &name) == 0 || name == nullptr ||
                            std::strcmp(name, kTitle) != 0) {
                            XStoreName(display, window, kTitle);
                        }
                        if (name != nullptr) {
                            XFree(name);
                        }
                    }
                    break;
                default:
                    break;  // a close request from the window manager changes nothing
            }
        }
        if (paintWanted && mapped) {
            paint(display, window, buffer, gc, palette);
            paintWanted = false;
            shown_.store(true);
        }
        XFlush(display);

        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        if (waits[1].revents & POLLIN) {
            char drained[64];
            while (read(wakePipe_[0], drained, sizeof drained) > 0) {
            }
            paintWanted = true;  // requests before this paint all end in it
        }
        if (waits[0].revents & (POLLERR | POLLHUP)) {
            break;  // the X server went away
        }
    }
    XFreeGC(display, gc);
    XFreePixmap(display, buffer);
}

void X11SimulatorWindow::paint(Display* display, Window window, Pixmap buffer, GC gc,
                               Palette& palette) {
    // Painted off screen and copied in one go, so the window never shows half a paint.
    XSetForeground(display, gc, palette.pixel(kBackgroundColor));
    XFillRectangle(display, buffer, gc, 0, 0, kClientWidth, kClientHeight);
    for (const PaintStep& step : planPaint(paintState())) {
        const int width = step.rect.right - step.rect.left;
        const int height = step.rect.bottom - step.rect.top;
        if (width <= 0 || height <= 0) {
            continue;
        }
        XSetForeground(display, gc, palette.pixel(step.color));
        if (step.kind == PaintStep::Kind::Fill) {
            XFillRectangle(display, buffer, gc, step.rect.left, step.rect.top,
                           static_cast<unsigned>(width), static_cast<unsigned>(height));
        } else {
            XDrawRectangle(display, buffer, gc, step.rect.left, step.rect.top,
                           static_cast<unsigned>(width - 1), static_cast<unsigned>(height - 1));
        }
    }
    XCopyArea(display, buffer, window, gc, 0, 0, kClientWidth, kClientHeight, 0, 0);
}

}  // namespace

std::unique_ptr<SimulatorWindow> SimulatorWindow::start() {
    return std::make_unique<X11SimulatorWindow>();
}

}  // namespace glowpane
