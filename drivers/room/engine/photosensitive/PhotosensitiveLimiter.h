// The limiter stage of the room engine: after the timelines and automatic colour, before every
// output, it keeps each light and the room seen together (the mean of its lights) from
// completing a hazardous flash window (the rule: FlashReadings.h), without a frame of delay.
#ifndef ROOM_PHOTOSENSITIVE_PHOTOSENSITIVELIMITER_H
#define ROOM_PHOTOSENSITIVE_PHOTOSENSITIVELIMITER_H

#include "Colour.h"
#include "FlashReadings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace room {

// Keeps, per light and for the room, the last colour sent and the times of the last six
// transitions of each reading. A frame that would complete a hazardous window is changed as
// little as the rule allows, until the window has passed:
// - a red change is desaturated towards the grey of its own luminance when that suffices;
// - otherwise the colour moves from the last one sent by the largest part of the way that
//   completes nothing (down to holding the last colour).
// A frame that completes nothing leaves unchanged, bit for bit. Cost: O(lights) per frame.
class PhotosensitiveLimiter {
  public:
    explicit PhotosensitiveLimiter(std::size_t lights);

    // Limits one frame in place: lights[0..count) are the colours about to be sent, in a fixed
    // order (light i is the same device in every frame). `time` is in seconds on the clock of
    // the output (monotonic: a pause or a seek of the film does not move it back); a time
    // earlier than the last is taken as the last. A count other than lightCount() resizes the
    // room: lights beyond the old count start without history.
    void apply(double time, Rgb8* lights, std::size_t count);

    std::size_t lightCount() const { return lights_.size(); }
    // Light colours changed so far, and frames in which at least one light was changed.
    std::uint64_t changedLights() const { return changedLights_; }
    std::uint64_t changedFrames() const { return changedFrames_; }

  private:
    struct Light {
        FlashReadings readings;
        Rgb8 sent;  // the colour sent in the last frame
    };

    // The colour to send for one light whose wanted colour completes a hazardous window.
    Rgb8 limitLight(double time, const Light& light, const Rgb8& wanted) const;
    // Moves every light from its last colour towards its chosen one by the largest common part
    // that keeps the room's mean from completing a hazardous window.
    void limitRoom(double time, std::size_t count);
    void resize(std::size_t count);

    std::vector<Light> lights_;
    FlashReadings room_;
    // Per frame: each light's chosen colour, its measure and what it completes.
    std::vector<Rgb8> chosen_;
    std::vector<ColourMeasure> chosenMeasure_;
    std::vector<FlashReadings::Outcome> outcomes_;
    double lastTime_ = 0.0;
    bool anyFrame_ = false;
    std::uint64_t changedLights_ = 0;
    std::uint64_t changedFrames_ = 0;
};

}  // namespace room

#endif
