// The paint plan of the simulator window.
#include "PaintPlan.h"

namespace glowpane {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// fill x extent in double precision, truncated toward zero.
int filledExtent(float fill, int extent) {
    return static_cast<int>(static_cast<double>(fill) * static_cast<double>(extent));
}

void addGauge(std::vector<PaintStep>& steps, const Rect& gauge, const Rect& filled, Rgb color) {
    steps.push_back({PaintStep::Kind::Fill, filled, color});
    steps.push_back({PaintStep::Kind::Frame, gauge, kFrameColor});
}

}  // namespace

std::vector<PaintStep> planPaint(const PaintState& state) {
    std::vector<PaintStep> steps;
    steps.reserve(2 * kCellCount + 6);
    for (int i = 0; i < kCellCount; ++i) {
        const Rect cell = state.cellRects[i].load();
        steps.push_back({PaintStep::Kind::Fill, cell, state.cellColors[i].load()});
        steps.push_back({PaintStep::Kind::Frame, cell, kFrameColor});
    }
    for (const GaugeBar& side : state.sideGauges) {
        const Rect gauge = side.rect.load();
        const int height = filledExtent(side.fill.load(kRelaxed), gauge.bottom - gauge.top);
        addGauge(steps, gauge, {gauge.left, gauge.bottom - height, gauge.right, gauge.bottom},
                 kWindColor);
    }
    const Rect bottom = state.bottomGauge.rect.load();
    const int width =
        filledExtent(state.bottomGauge.fill.load(kRelaxed), bottom.right - bottom.left);
    addGauge(steps, bottom, {bottom.left, bottom.top, bottom.left + width, bottom.bottom},
             kVibrationColor);
    return steps;
}

}  // namespace glowpane
