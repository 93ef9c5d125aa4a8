// The audit side of the flash rule (FlashReadings.h): fed the colours of every light (or of
// every region of a picture) frame by frame, it reports the hazardous windows, which reading
// found them and on which light, for `immersa analyze --flashes`.
#ifndef ROOM_PHOTOSENSITIVE_FLASHAUDITOR_H
#define ROOM_PHOTOSENSITIVE_FLASHAUDITOR_H

#include "Colour.h"
#include "FlashReadings.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace room {

// One stretch of time in which one reading of one light kept completing hazardous windows:
// from the first transition of the first such window to the transition that completed the last.
struct HazardWindow {
    static constexpr std::size_t kRoom = std::numeric_limits<std::size_t>::max();

    double start = 0.0;
    double end = 0.0;
    FlashKind kind = FlashKind::General;
    std::size_t light = 0;  // the light's index, or kRoom for the mean of all lights
};

class FlashAuditor {
  public:
    // `judgeRoom`: the mean of the lights is judged as well, as one more light.
    explicit FlashAuditor(std::size_t lights, bool judgeRoom = true);

    // One frame at `time` (seconds, never going back): lights[0..count) in a fixed order. A
    // count other than the one given resizes the set; lights beyond the old count start without
    // history, and so does the room.
    void add(double time, const Rgb8* lights, std::size_t count);
    void addLinear(double time, const LinearRgb* lights, std::size_t count);

    // The windows found so far, by start time. A window of the peaks-and-valleys reading is
    // left out where the published reading found one on the same light at the same time: it
    // names only the runs of small steps that reading misses.
    std::vector<HazardWindow> windows() const;
    bool hazardous() const { return !found_.empty(); }

  private:
    struct Channel {
        FlashReadings readings;
        // The window of each reading still growing, as an index into found_, or kNone.
        std::size_t open[kFlashKindCount] = {kNone, kNone, kNone};
    };
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    void judge(double time, std::size_t index, std::size_t light, const LinearRgb& colour);
    void resize(std::size_t count);

    std::vector<Channel> channels_;  // the lights, then the room when judged
    bool judgeRoom_;
    std::size_t lights_ = 0;
    std::vector<HazardWindow> found_;
    std::vector<LinearRgb> scratch_;
    double lastTime_ = 0.0;
    bool anyFrame_ = false;
};

}  // namespace room

#endif
