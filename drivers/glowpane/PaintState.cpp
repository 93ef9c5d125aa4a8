// The process-wide paint state and the room plan's geometry.
#include "PaintState.h"

namespace glowpane {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

void AtomicRect::store(const Rect& rect) {
    left.store(rect.left, kRelaxed);
    top.store(rect.top, kRelaxed);
    right.store(rect.right, kRelaxed);
    bottom.store(rect.bottom, kRelaxed);
}

Rect AtomicRect::load() const {
    return {left.load(kRelaxed), top.load(kRelaxed), right.load(kRelaxed), bottom.load(kRelaxed)};
}

void AtomicRgb::store(const Rgb& color) {
    red.store(color.red, kRelaxed);
    green.store(color.green, kRelaxed);
    blue.store(color.blue, kRelaxed);
}

Rgb AtomicRgb::load() const {
    return {red.load(kRelaxed), green.load(kRelaxed), blue.load(kRelaxed)};
}

PaintState& paintState() {
    static PaintState state;
    return state;
}

Rect cellRect(int index) {
    // three rows (back, middle, front) of three 60-pixel cells (left, centre, right), 5 pixels
    // apart
    const int column = index % 3;
    const int row = index / 3;
    const int left = 105 + 65 * column;
    const int top = 65 * row;
    return {left, top, left + 60, top + 60};
}

void resetPaintGeometry(PaintState& state) {
    for (int i = 0; i < kCellCount; ++i) {
        state.cellRects[i].store(cellRect(i));
    }
    state.sideGauges[0].rect.store(kLeftGauge);
    state.sideGauges[1].rect.store(kRightGauge);
    state.bottomGauge.rect.store(kBottomGauge);
    state.sideGauges[0].fill.store(0.0f, kRelaxed);
    state.sideGauges[1].fill.store(0.0f, kRelaxed);
    state.bottomGauge.fill.store(0.0f, kRelaxed);
}

}  // namespace glowpane
