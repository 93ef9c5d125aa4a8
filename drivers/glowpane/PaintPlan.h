// What one paint of the simulator window draws, worked out from the paint state without any
// window system: the window backend only carries the steps out, in order.
#ifndef GLOWPANE_PAINTPLAN_H
#define GLOWPANE_PAINTPLAN_H

#include "PaintState.h"

#include <vector>

namespace glowpane {

struct PaintStep {
    enum class Kind { Fill, Frame } kind;
    Rect rect;  // Frame: a one-pixel outline just inside rect
    Rgb color;
};

constexpr Rgb kFrameColor{0, 0, 0};
constexpr Rgb kWindColor{0, 0, 255};
constexpr Rgb kVibrationColor{0, 255, 0};
// The window background: the classic scroll-bar grey.
constexpr Rgb kBackgroundColor{200, 200, 200};

// The nine cells (fill, frame), then the left and right wind gauges filled from the bottom up,
// then the vibration gauge filled from the left, each gauge framed after its fill. A gauge's
// filled extent is fill x its size truncated toward zero; a fill above 1 reaches past the frame.
std::vector<PaintStep> planPaint(const PaintState& state);

}  // namespace glowpane

#endif
