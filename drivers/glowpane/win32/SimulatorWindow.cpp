// The simulator window on Win32 and GDI. Its thread owns the window: it registers the window class,
// creates the window, runs the message loop and paints on WM_PAINT (and WM_PRINTCLIENT, for whoever
// asks for a copy). Other threads only set two events, one for a repaint and one for the end; the
// loop waits on both and on its messages. No other thread makes a window call.
#include "SimulatorWindow.h"

#include "OwnModule.h"
#include "PaintPlan.h"
#include "PaintState.h"
#include "WindowThreadStart.h"

#include <windows.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace glowpane {

namespace {

const wchar_t* const kClassName = L"GlowpaneClass";
const wchar_t* const kTitle = L"Glowpane Simulator Window";
// A top-level window with a caption only: no system menu, no sizing border, no minimise or
// maximise box; the user can neither resize nor close it.
const DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION;

COLORREF colorOf(Rgb color) {
    return RGB(color.red, color.green, color.blue);
}

// Carries out one paint plan on dc, twelve brushes made and deleted on the way.
void paint(HDC dc) {
    for (const PaintStep& step : planPaint(paintState())) {
        const RECT rect{step.rect.left, step.rect.top, step.rect.right, step.rect.bottom};
        if (rect.right <= rect.left || rect.bottom <= rect.top) {
            continue;
        }
        if (step.kind == PaintStep::Kind::Fill) {
            HBRUSH brush = CreateSolidBrush(colorOf(step.color));
            FillRect(dc, &rect, brush);
            DeleteObject(brush);
        } else {
            FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            paint(dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_PRINTCLIENT: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT client;
            GetClientRect(window, &client);
            FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_SCROLLBAR + 1));
            paint(dc);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_SETTEXT:  // the title cannot be changed
        case WM_CLOSE:    // nor the window closed: it goes with its driver
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A manual- or auto-reset event, closed with its owner.
class Event {
  public:
    explicit Event(bool manualReset)
        : handle_(CreateEventW(nullptr, manualReset, FALSE, nullptr)) {}
    ~Event() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE handle() const { return handle_; }
    void set() const {
        if (handle_ != nullptr) {
            SetEvent(handle_);
        }
    }

  private:
    HANDLE handle_;
};

class Win32SimulatorWindow : public SimulatorWindow {
  public:
    Win32SimulatorWindow() {
        if (quit_.handle() == nullptr || repaint_.handle() == nullptr) {
            started_.finish();
            return;
        }
        try {
            thread_ = std::thread(&Win32SimulatorWindow::run, this);
        } catch (const std::system_error&) {
            // no thread, no window: the driver works on without one
            started_.finish();
        }
    }

    ~Win32SimulatorWindow() override {
        quit_.set();
        if (thread_.joinable()) {
            thread_.join();
        }
        if (holdsSlot_) {
            giveBackWindowSlot();
        }
    }

    void requestRepaint() override { repaint_.set(); }

    bool isShown() const override { return shown_.load(); }

    void waitUntilStarted() const override { started_.wait(); }

  private:
    void run();
    HWND createWindow(HINSTANCE instance);
    void messageLoop(HWND window);

    Event quit_{true};
    Event repaint_{false};
    std::atomic<bool> shown_{false};
    bool holdsSlot_ = false;  // written by the window thread, read after joining it
    StartSignal started_;     // the start is over, however it ended: for waitUntilStarted
    std::thread thread_;
};

void Win32SimulatorWindow::run() {
    announceOwnModule();
    if (!takeWindowSlot()) {
        started_.finish();
        return;  // another driver of this process shows the window
    }
    holdsSlot_ = true;

    // The class belongs to the plug-in's module (none when it was not found) and is registered
    // only while the window exists: its procedure must not outlive the loaded plug-in.
    const HINSTANCE instance = immersa::drivers::ownModuleHandle();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_SCROLLBAR + 1);
    windowClass.lpszClassName = kClassName;
    const bool registered = RegisterClassExW(&windowClass) != 0;
    HWND window = registered && WaitForSingleObject(quit_.handle(), 0) != WAIT_OBJECT_0
                      ? createWindow(instance)
                      : nullptr;
    if (window == nullptr) {
        if (registered && WaitForSingleObject(quit_.handle(), 0) != WAIT_OBJECT_0) {
            printLine(
                "glowpane: no desktop to show the simulator window on; effects are still played, "
                "without a window");
        }
        if (registered) {
            UnregisterClassW(kClassName, instance);
        }
        started_.finish();
        return;
    }
    started_.finish();

    messageLoop(window);
    UnregisterClassW(kClassName, instance);
}

HWND Win32SimulatorWindow::createWindow(HINSTANCE instance) {
    // The outer size that gives the whole drawing its client area.
    RECT outer{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
    HWND window = CreateWindowExW(0, kClassName, kTitle, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                  nullptr, instance, nullptr);
    if (window != nullptr) {
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        shown_.store(true);
    }
    return window;
}

void Win32SimulatorWindow::messageLoop(HWND window) {
    const HANDLE waits[2] = {quit_.handle(), repaint_.handle()};
    bool destroying = false;
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjectsEx(destroying ? 0 : 2, waits, INFINITE,
                                                        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (!destroying && woken == WAIT_OBJECT_0) {
            destroying = true;
            DestroyWindow(window);  // WM_DESTROY posts the quit message that ends the loop
        } else if (!destroying && woken == WAIT_OBJECT_0 + 1) {
            InvalidateRect(window, nullptr, TRUE);  // requests before this paint all end in it
        } else if (woken == WAIT_FAILED) {
            if (!destroying) {
                DestroyWindow(window);
            }
            return;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace

std::unique_ptr<SimulatorWindow> SimulatorWindow::start() {
    return std::make_unique<Win32SimulatorWindow>();
}

}  // namespace glowpane
