// What the simulator window shows: the process-wide state that the driver operations write (on the
// host and automatic-colour threads) and the window thread paints. Lock-free: every field is a
// relaxed atomic of its natural size, so a paint may mix old and new values but never reads a torn
// one, and the next repaint request shows the new state.
#ifndef GLOWPANE_PAINTSTATE_H
#define GLOWPANE_PAINTSTATE_H

#include <atomic>
#include <cstdint>

namespace glowpane {

// Client-area pixels; right and bottom are exclusive.
struct Rect {
    std::int32_t left, top, right, bottom;
};

struct Rgb {
    std::uint8_t red, green, blue;
};

struct AtomicRect {
    std::atomic<std::int32_t> left{0}, top{0}, right{0}, bottom{0};
    void store(const Rect& rect);
    Rect load() const;
};

struct AtomicRgb {
    std::atomic<std::uint8_t> red{0}, green{0}, blue{0};
    void store(const Rgb& color);
    Rgb load() const;
};

struct GaugeBar {
    AtomicRect rect;
    // The fraction of the gauge to fill; normally 0 to 1, not clamped.
    std::atomic<float> fill{0.0f};
};

constexpr int kCellCount = 9;

struct PaintState {
    // Black when the process starts; only colour messages change them, also across drivers.
    AtomicRgb cellColors[kCellCount];
    AtomicRect cellRects[kCellCount];
    GaugeBar sideGauges[2];  // wind, left and right
    GaugeBar bottomGauge;    // vibration
};

// The one state of this process (of this load of the plug-in).
PaintState& paintState();

// Sets the cell and gauge rectangles and all three fills to 0; the cell colours stay.
void resetPaintGeometry(PaintState& state);

// The fixed layout of the room plan.
Rect cellRect(int index);
constexpr Rect kLeftGauge{10, 0, 50, 190};
constexpr Rect kRightGauge{350, 0, 390, 190};
constexpr Rect kBottomGauge{10, 260, 390, 290};

// The client area the whole drawing fits in.
constexpr int kClientWidth = 400;
constexpr int kClientHeight = 300;

}  // namespace glowpane

#endif
