// Following a running player: the loop that turns the player's events into calls on an Immersa
// facade. It waits on the player's connection (and on the colour decoder's pipe), polls only a
// player that reports nothing on its own, hands the facade a media time whenever the player reports
// one and at least ten times a second, finds the description beside each video the player plays
// (unless one was given), and switches the room off when the video ends or the player goes away.
// One thread: the caller's.
#ifndef IMMERSA_TOOLS_FOLLOWER_H
#define IMMERSA_TOOLS_FOLLOWER_H

#include "media/FrameDecoder.h"
#include "players/MediaClock.h"
#include "players/Player.h"

#include <atomic>
#include <functional>
#include <ostream>
#include <string>

class Immersa;

namespace immersa::tool {

// Drivers receive effects only: the description's name (a file's name, or the name on a server)
// reaches those that show it (the room's view) through the environment, set before the load
// hands them the effects.
void nameTheDescriptionForDrivers(const std::string& name);

// The frame size automatic colour works on: the frames are scaled down to it, whatever the video.
constexpr unsigned int kColourFrameWidth = 160;
constexpr unsigned int kColourFrameHeight = 90;

struct FollowSettings {
    // The facade already holds the description (given as a file or a URL): keep it for every
    // video. Otherwise the follower loads the one beside each video.
    bool descriptionGiven = false;
    // Media seconds the effects come after the picture (negative: before).
    double offset = 0.0;
    // The colour decoder's program.
    std::string decoder = "ffmpeg";
    // Show the status line (on a terminal).
    bool statusLine = false;
    // Stop when standard output goes away, as out_ is standard output.
    bool outputIsStandard = false;
    // The command that follows, for the messages: "immersa follow: ...", "immersa watch: ...".
    std::string command = "follow";
};

class Follower {
  public:
    Follower(Immersa& facade, Player& player, FollowSettings settings, std::ostream& out,
             std::ostream& err);
    ~Follower();
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    // Called with every media time handed to the facade (before the offset), and whether it was
    // a jump. For measuring how closely the follower keeps to the player.
    using HandOffObserver = std::function<void(double mediaTime, bool jump)>;
    void observeHandOffs(HandOffObserver observer) { observer_ = std::move(observer); }

    // The show as other rooms follow it: at every hand-off the effects' time (after the offset)
    // and how it advances, and whether the devices are on at all.
    struct ShowState {
        double effectTime = 0.0;
        bool jump = false;
        bool advancing = false;
        double speed = 1.0;
        bool devicesOn = true;
    };
    using ShowObserver = std::function<void(const ShowState& state)>;
    void observeShow(ShowObserver observer) { showObserver_ = std::move(observer); }

    // Follows until the player closes its connection (0; 1 when it ended with a problem, such as
    // a reply cut off), or stop turns true or the output cannot be written any more (130). Every
    // device is off when it returns.
    int run(const std::atomic<bool>& stop);

  private:
    void handle(const PlayerEvent& event, double now);
    void startFile(const std::string& playerPath);
    void loadSidecar(const std::string& video);
    void clearEffects();
    void handOn(double now);
    void pumpColour();
    void restartDecoder(long frame);
    // The frame the player shows, by its last reported position; -1 before any (or without a frame
    // rate).
    long wantedFrame() const;
    // Automatic colour still needs the frame the player shows; and needs the decoder for it.
    bool colourDue() const;
    bool waitsForFrames() const;
    void switchDevices(bool on);
    void reportDeviceErrors();
    // Writes line (ending in "\n") to stream in one piece, above the status line.
    void say(std::ostream& stream, const std::string& line);
    std::string prefix() const;
    std::string following() const;
    void showStatus(double now, bool force);
    void summarize(bool playerGone);

    Immersa& facade_;
    Player& player_;
    FollowSettings settings_;
    std::ostream& out_;
    std::ostream& err_;
    HandOffObserver observer_;
    ShowObserver showObserver_;

    MediaClock clock_;
    FrameDecoder decoder_;
    std::string video_;  // what the colour decoder reads: a path or a URL; empty: none
    double fps_ = 0.0;
    bool colourWanted_ = false;
    bool decoderMissing_ = false;
    int decoderFailures_ = 0;  // starts in a row that gave no frame
    long lastColourFrame_ = -1;
    bool devicesOn_ = true;
    double nextTick_ = 0.0;
    double nextStatus_ = 0.0;
    double lastHanded_ = 0.0;
    bool paused_ = false;
    long ticks_ = 0;
    long ticksThatPlayed_ = 0;
    long framesTaken_ = 0;
    long framesDropped_ = 0;
};

}  // namespace immersa::tool

#endif
