// The simulator window and the thread that owns it. The thread finds the plug-in's module, takes
// the process's one window slot, opens the window and paints the paint state whenever asked; all
// window-system calls happen on that thread. One backend per window system (x11/, win32/).
#ifndef GLOWPANE_SIMULATORWINDOW_H
#define GLOWPANE_SIMULATORWINDOW_H

#include <memory>

namespace glowpane {

class SimulatorWindow {
  public:
    // Starts the window thread and returns at once, before the window exists. Without a display,
    // or when another driver of this process already has the window, the thread ends early and
    // repaint requests go nowhere.
    static std::unique_ptr<SimulatorWindow> start();

    // Makes the window thread leave its loop and waits until it has ended: afterwards no thread
    // runs the plug-in's code for this window. Frees the window slot if this window held it.
    virtual ~SimulatorWindow() = default;

    // Asks for a repaint of the whole window; from any thread, never blocks, and several requests
    // before the window thread gets to them make one paint.
    virtual void requestRepaint() = 0;

    // True once the window is on the screen and painted (for tests and diagnostics).
    virtual bool isShown() const = 0;

    // Waits until the window thread has got past its start: it has announced the module and then
    // either ended early (no display, or no window for this driver) or created its window.
    virtual void waitUntilStarted() const = 0;
};

}  // namespace glowpane

#endif
