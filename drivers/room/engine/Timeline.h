// The state of one fixture as a function of media time, worked out once from the effect list
// (at setEffects) so that every frame, seek or rewind only looks it up. Effects -> this timeline
// -> the room's frames.
#ifndef ROOM_TIMELINE_H
#define ROOM_TIMELINE_H

#include <immersa/EffectEntry.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace room {

// A light that no effect gave a colour shows white.
struct Rgb {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    bool operator==(const Rgb& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// What a fixture shows: a level from 0 to 1 and, for lights, a colour. A flashing light has
// flashHz above 0: its level is that of the lit half of each period, and flashLit says whether
// the flash is lit at this instant (a fixture with a strobe channel flashes by itself instead).
struct FixtureState {
    double level = 0.0;
    Rgb colour;
    double flashHz = 0.0;
    bool flashLit = true;
    // The position in the effect list of the effect that drives the fixture now; -1: none.
    int effect = -1;
};

// A stretch of a fixture's timeline, for views that show what comes: from start to end the
// level runs linearly from fromLevel to toLevel, in one colour.
struct LevelPiece {
    double start = 0.0;
    double end = 0.0;
    double fromLevel = 0.0;
    double toLevel = 0.0;
    Rgb colour;
    double flashHz = 0.0;
    int effect = -1;
};

// One effect as the timelines read it.
struct EffectStep {
    std::int32_t kind = 0;
    double time = 0.0;
    bool on = false;  // activate "true"; false is activate "false"
    double level = 1.0;
    bool hasColour = false;
    Rgb colour;
    double fade = 0.0;
    double duration = 0.0;
    double flashHz = 0.0;  // a flash effect: its frequency; the step then drives lights
    int effect = -1;       // its position in the effect list
};

// The type name ("effect-type") of a flashing light, an effect of kind 0 to the library.
constexpr const char* kFlashTypeName = "FlashType";

// The kind of an entry as a plain code, whatever type EffectEntry::kind has.
std::int32_t kindCode(const EffectEntry& effect);

// The attribute's value, or none when the effect has no such attribute (no copy is made).
const std::string* findAttribute(const EffectEntry& effect, const std::string& name);

// False when the effect changes nothing (no time, or activate neither "true" nor "false", a
// flash without a frequency from above 0 to 60 Hz, another effect of kind 0). Its location is
// left to the caller. problems collects one text per unreadable colour or frequency.
bool readEffectStep(const EffectEntry& effect, EffectStep& step, std::set<std::string>& problems);

// Copies share one list of segments (fixtures of one kind at one place have the same timeline),
// which never changes once built: a copy is as cheap as a pointer, also for a large timeline.
class Timeline {
  public:
    // steps: this fixture's effects, in order of time (equal times keep their order).
    void build(const std::vector<const EffectStep*>& steps);
    FixtureState at(double time) const;
    // The timeline from from to to (from < to) as pieces in order of time, covering the span.
    std::vector<LevelPiece> between(double from, double to) const;
    std::size_t size() const { return segments_ == nullptr ? 0 : segments_->size(); }

  private:
    // From start on, until the next segment: the level runs linearly from fromLevel at rampStart
    // to toLevel at rampEnd and stays there; the colour is constant.
    struct Segment {
        double start = 0.0;
        double rampStart = 0.0;
        double rampEnd = 0.0;
        double fromLevel = 0.0;
        double toLevel = 0.0;
        Rgb colour;
        double flashHz = 0.0;
        double flashStart = 0.0;
        int effect = -1;
        double levelAt(double time) const;
    };
    using Segments = std::vector<Segment>;
    static const Segment* segmentAt(const Segments& segments, double time);
    static void push(Segments& segments, const Segment& segment);

    std::shared_ptr<const Segments> segments_;  // none until built
};

}  // namespace room

#endif
