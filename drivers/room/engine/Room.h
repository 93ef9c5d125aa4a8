// The room engine: the patch, each fixture's timeline, the playback clock, automatic colour and
// the safety limits, turned into one frame of every device at a time. Not thread-safe: the driver
// holds its lock around every call.
#ifndef ROOM_ROOM_H
#define ROOM_ROOM_H

#include "Frame.h"
#include "Patch.h"
#include "PlaybackClock.h"
#include "SafetyGuard.h"
#include "Timeline.h"
#include "photosensitive/PhotosensitiveLimiter.h"

#include <immersa/EffectEntry.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace room {

constexpr std::int32_t kLightKind = static_cast<std::int32_t>(EffectKind::Light);

// An effect of the list as views name it: its time, kind and id (the description's "id", else
// its position in the list from 1, as "#7").
struct EffectLabel {
    double time = 0.0;
    std::int32_t kind = 0;
    std::string id;
};

// The effects' timelines for every fixture of patch, in patch order, and the sorted start times
// of the effects that reach a fixture. problems collects one text per unreadable term.
struct RoomTimelines {
    std::vector<Timeline> fixtures;
    std::vector<double> startTimes;
    std::vector<EffectLabel> effects;  // per entry of the effect list
    std::string description;           // the description's name, when the host gave one
};
RoomTimelines buildTimelines(const Patch& patch, const std::vector<EffectEntry*>& effects,
                             std::set<std::string>& problems);

// What the effects ask of fixture for the seconds after mediaTime, at the fixture's lead, as
// pieces whose times are seconds from mediaTime (before safety limits and automatic colour).
std::vector<LevelPiece> comingLevels(const Patch& patch, const RoomTimelines& timelines,
                                     std::size_t fixture, double mediaTime, double seconds);

class Room {
  public:
    explicit Room(Patch patch);

    const Patch& patch() const { return patch_; }
    void setTimelines(RoomTimelines timelines);
    // A host tick at mediaTime arriving at now; true when an effect starts since the last tick.
    bool tick(double mediaTime, double now);
    double mediaTimeAt(double now) const { return clock_.at(now); }

    // Automatic colour: while on, the light fixtures whose colour location matches a region show
    // its colour at full dimmer. Colours of one frame take effect together, at frameDone.
    void setAutoColour(bool on);
    void setRegionColour(const Location& region, Rgb colour);
    void frameDone();

    // Fixtures of kind (an EffectKind code) stay at 0 while switched off.
    void setKindActive(std::int32_t kind, bool on);

    // The state of every device at now (monotonic seconds): each fixture's timeline at the media
    // time plus its lead (automatic colour at the media time itself), all dark before the first
    // tick. Advances the safety limits, so it is called once per frame.
    void frame(double now, Frame& frame);
    // The output stopped at now (zeros sent): the safety limits count the time until the next
    // frame as off time.
    void outputStopped(double now);
    // One-line messages from the frames since the last call (a strobe the limiter held steady).
    std::vector<std::string> takeNotices();

  private:
    Patch patch_;
    // Shared with the frames, which outputs read on the frame thread: replaced, never changed.
    std::shared_ptr<const RoomTimelines> timelines_;
    PlaybackClock clock_;
    bool hasTicked_ = false;
    double lastTick_ = 0.0;
    std::vector<SafetyGuard> guards_;
    bool autoColour_ = false;
    std::vector<Rgb> regionColours_;
    std::vector<char> hasRegionColour_;
    std::vector<Rgb> pendingColours_;
    std::vector<char> hasPendingColour_;
    std::set<std::int32_t> inactiveKinds_;
    void limitFlashes(Frame& frame);

    std::vector<char> hasStrobe_;
    // The photosensitive limiter over the light fixtures (none when the patch switches it off),
    // their indices and their colours as shown, for one frame.
    std::unique_ptr<PhotosensitiveLimiter> limiter_;
    std::vector<std::size_t> lights_;
    std::vector<Rgb8> shown_;
    std::vector<Rgb8> wanted_;
    std::vector<char> strobeNoticed_;  // per fixture: the steady-strobe notice was given
    std::vector<std::string>
        notices_;  // per fixture: its profile plays flashes on a strobe channel
};

}  // namespace room

#endif
