// What the follow loop needs from a media player, whatever its protocol: the video it plays, its
// position and speed, its pauses and seeks, and its end, as events in the order the player
// reported them. One client per player (mpv/, vlc/, kodi/) turns its protocol into these.
#ifndef IMMERSA_TOOLS_PLAYER_H
#define IMMERSA_TOOLS_PLAYER_H

#include "platform/WaitHandle.h"

#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace immersa::tool {

struct PlayerEvent {
    enum class Kind {
        Position,         // number: the media time the player shows, in seconds; flag: exactly
                          // that time, even from a player whose reports are whole steps
        PositionUnknown,  // the player shows no position (between files, stopped)
        Pause,            // flag: paused (true) or playing again (false)
        Idle,             // flag: not advancing for another reason (buffering, at the end)
        Speed,            // number: the playback rate (1 is normal)
        SeekStarted,      // playback is moving: the next position is a jump
        SeekEnded,        // the seek has landed (a player that also reports PlaybackRestart
                          // says it twice; the second one changes nothing)
        PlaybackRestart,  // playback runs again from the position last reported
        File,             // text: a new video, as the player names it (a path or a URL)
        FrameRate,        // number: frames per second, 0 when unknown
        Duration,         // number: the video's length in seconds
        EndReached,       // the video has played to its end
        FileEnded,        // the player has left the video (end, stop, next title)
    };
    Kind kind = Kind::Position;
    double number = 0.0;
    bool flag = false;
    std::string text;
};

// The monotonic clock that every "now" of the follow loop and the players reads, in seconds.
inline double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline PlayerEvent playerEvent(PlayerEvent::Kind kind, double number = 0.0, bool flag = false,
                               std::string text = {}) {
    PlayerEvent made;
    made.kind = kind;
    made.number = number;
    made.flag = flag;
    made.text = std::move(text);
    return made;
}

class Player {
  public:
    virtual ~Player() = default;

    // The player's name in messages: "mpv", "VLC", "Kodi".
    virtual const char* name() const = 0;
    // Asks the player for its reports (observations, subscriptions, the first poll). False when
    // it has gone.
    virtual bool start() = 0;
    // What the loop waits on for the player's news (none between two polls of a player that is
    // asked over a fresh connection each time).
    virtual std::vector<platform::WaitHandle> waitHandles() const = 0;
    // Reads once what the player has sent, without waiting, polls it when a poll is due at now,
    // and appends the events. False once the player has gone; problem() then says why when it
    // was no clean end (a reply cut off, a password refused).
    virtual bool readEvents(std::vector<PlayerEvent>& events, double now) = 0;
    // When the player should be asked again (monotonic seconds, as now), for players that do
    // not report on their own; infinity for those that do.
    virtual double nextPoll() const { return std::numeric_limits<double>::infinity(); }
    // The longest wait between two changes of the position the player reports, in wall seconds
    // (0: with every frame): the follower runs the time on for that long after a report.
    // Measured per player (see each client).
    virtual double updatePeriod() const = 0;
    // The resolution of the reported position in media seconds, when it is whole steps (VLC's
    // remote control: whole seconds); 0 when it is finer.
    virtual double positionStep() const { return 0.0; }
    // The player's working folder, for a video it names by a relative path; empty when unknown.
    virtual const std::string& workingDirectory() const { return noText(); }
    const std::string& problem() const { return problem_; }

  protected:
    static const std::string& noText() {
        static const std::string none;
        return none;
    }
    std::string problem_;
};

}  // namespace immersa::tool

#endif
