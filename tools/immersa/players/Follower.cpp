// The follow loop: the player's events in, facade calls out, in the order the player reported
// things.
#include "players/Follower.h"

#include "media/SidecarDescription.h"
#include "platform/OwnProgram.h"
#include "platform/Terminal.h"
#include "platform/WaitHandle.h"
#include "text/NumberText.h"
#include "text/TerminalText.h"

#include <immersa/Immersa.h>

#include <cmath>
#include <filesystem>

namespace immersa::tool {

namespace {

// Less than a tenth of a second between two hand-offs, with room for a late wake-up.
constexpr double kTickSeconds = 0.08;
constexpr double kStatusSeconds = 0.25;
// A decoder this far behind the picture is restarted there rather than read through.
constexpr double kDecoderCatchUpSeconds = 2.0;
// Starts of the decoder that give no frame before automatic colour is given up for a video.
constexpr int kDecoderAttempts = 3;

std::string seconds(double value) {
    return fixedDecimal(value, 1);
}

}  // namespace

void nameTheDescriptionForDrivers(const std::string& name) {
    platform::setEnvironmentVariable("IMMERSA_DESCRIPTION", name);
}

Follower::Follower(Immersa& facade, Player& player, FollowSettings settings, std::ostream& out,
                   std::ostream& err)
    : facade_(facade),
      player_(player),
      settings_(std::move(settings)),
      out_(out),
      err_(err),
      decoder_(settings_.decoder, kColourFrameWidth, kColourFrameHeight) {
    colourWanted_ = settings_.descriptionGiven && facade_.isAutoColor();
    clock_.setUpdatePeriod(player_.updatePeriod());
    clock_.setPositionStep(player_.positionStep());
}

Follower::~Follower() = default;

int Follower::run(const std::atomic<bool>& stop) {
    std::vector<PlayerEvent> events;
    std::vector<bool> ready;
    bool open = player_.start();
    // A closed output (`immersa follow ... | head -1`) ends the run like a signal does.
    const auto stopped = [&] {
        return stop || !out_ || (settings_.outputIsStandard && standardOutputClosed());
    };
    while (open && !stopped()) {
        const double now = monotonicSeconds();
        double nextWake = clock_.hasPosition() && devicesOn_ ? nextTick_ : now + 1.0;
        if (settings_.statusLine) {
            nextWake = std::min(nextWake, nextStatus_);
        }
        nextWake = std::min(nextWake, player_.nextPoll());
        std::vector<platform::WaitHandle> handles = player_.waitHandles();
        if (waitsForFrames()) {
            handles.push_back(decoder_.waitHandle());
        }
        const int timeoutMs = static_cast<int>(std::ceil(std::max(nextWake - now, 0.0) * 1000.0));
        platform::waitForInput(handles, timeoutMs, ready);

        events.clear();
        open = player_.readEvents(events, monotonicSeconds());
        for (const PlayerEvent& event : events) {
            handle(event, monotonicSeconds());
        }
        const bool reported = !events.empty();
        const double afterBatch = monotonicSeconds();
        if (clock_.hasPosition() && devicesOn_ && (reported || afterBatch >= nextTick_)) {
            handOn(afterBatch);
        }
        pumpColour();
        showStatus(afterBatch, false);
    }
    switchDevices(false);
    const bool playerGone = !stopped();
    if (settings_.statusLine) {
        showStatus(monotonicSeconds(), true);
        writeLine(out_, "\n");
    }
    decoder_.stop();
    if (playerGone && !player_.problem().empty()) {
        say(err_, prefix() + terminalText(player_.problem()) + "\n");
    }
    summarize(playerGone);
    return playerGone ? (player_.problem().empty() ? 0 : 1) : 130;
}

void Follower::handle(const PlayerEvent& event, double now) {
    using Kind = PlayerEvent::Kind;
    switch (event.kind) {
        case Kind::Position:
            clock_.reportPosition(event.number, now);
            break;
        case Kind::PositionUnknown:
            clock_.reportPositionUnknown();
            break;
        case Kind::Pause:
            clock_.reportPause(event.flag, now);
            paused_ = event.flag;
            break;
        case Kind::Idle:
            clock_.reportIdle(event.flag, now);
            break;
        case Kind::Speed:
            clock_.reportSpeed(event.number, now);
            break;
        case Kind::SeekStarted:
            clock_.reportSeekStarted();
            break;
        case Kind::SeekEnded:
            if (clock_.seeking()) {
                clock_.reportPlaybackRestart(now);
            }
            break;
        case Kind::PlaybackRestart:
            clock_.reportPlaybackRestart(now);
            switchDevices(true);
            break;
        case Kind::File:
            startFile(event.text);
            break;
        case Kind::FrameRate:
            fps_ = event.number > 0 ? event.number : 0.0;
            clock_.reportFrameRate(fps_);
            break;
        case Kind::Duration:
            facade_.setVideoLength(event.number);
            break;
        case Kind::EndReached:
            switchDevices(false);
            break;
        case Kind::FileEnded:
            // Before the player moves on or goes: the room does not keep blowing over the next
            // title.
            switchDevices(false);
            decoder_.stop();
            clock_.reportPositionUnknown();
            break;
    }
}

void Follower::startFile(const std::string& playerPath) {
    clock_.reportNewFile();
    decoder_.stop();
    decoderFailures_ = 0;
    lastColourFrame_ = -1;
    const std::string local = localVideoPath(playerPath, player_.workingDirectory());
    video_ = local.empty() ? playerPath : local;
    if (settings_.descriptionGiven) {
        say(out_, following() + terminalText(playerPath) + "\n");
        return;
    }
    if (local.empty()) {
        say(err_, prefix() + terminalText(playerPath) +
                      " is no local file, so no description lies beside it; no effects for it\n");
        clearEffects();
        say(out_, following() + terminalText(playerPath) + " without effects\n");
        return;
    }
    loadSidecar(local);
}

void Follower::loadSidecar(const std::string& video) {
    const SidecarDescription sidecar = findSidecar(video);
    const std::string shownVideo = terminalText(video);
    if (sidecar.path.empty()) {
        const std::vector<std::string> names = sidecarCandidates(video);
        say(err_, prefix() + "no description beside " + shownVideo + " (looked for " +
                      terminalText(names[0]) + ", " + terminalText(names[1]) + " and " +
                      terminalText(names[2]) + "); no effects for it\n");
        clearEffects();
        say(out_, following() + shownVideo + " without effects\n");
        return;
    }
    nameTheDescriptionForDrivers(std::filesystem::path(sidecar.path).filename().string());
    const int loaded = sidecar.preload ? facade_.loadWithPreLoader(sidecar.path.c_str())
                                       : facade_.loadSEMFromDisk(sidecar.path.c_str());
    if (loaded != 0) {
        say(err_, prefix() + "no effects could be loaded from " + terminalText(sidecar.path) +
                      "; no effects for " + shownVideo + "\n");
        clearEffects();
        say(out_, following() + shownVideo + " without effects\n");
        return;
    }
    colourWanted_ = facade_.isAutoColor();
    say(out_, following() + shownVideo + " with " + terminalText(sidecar.path) +
                  (colourWanted_ ? " (automatic colour)" : "") + "\n");
}

void Follower::clearEffects() {
    // A failed load would leave the drivers the last video's effects; an empty pre-loader list
    // replaces them.
    facade_.loadWithPreLoader(platform::emptyFilePath());
    colourWanted_ = false;
}

void Follower::handOn(double now) {
    const MediaClock::Reading reading = clock_.read(now);
    lastHanded_ = reading.time;
    if (reading.jump) {
        lastColourFrame_ = -1;
        if (decoder_.running()) {
            restartDecoder(wantedFrame());
        }
    }
    // Before the effects' own zero (a positive offset) there is nothing to play; a negative time
    // would only confuse the drivers' first tick.
    const double effectTime = reading.time - settings_.offset;
    if (effectTime >= 0.0) {
        if (facade_.playEffectAtTimeAbs(effectTime)) {
            ++ticksThatPlayed_;
        }
        ++ticks_;
        reportDeviceErrors();
    }
    if (observer_) {
        observer_(reading.time, reading.jump);
    }
    if (showObserver_) {
        showObserver_({effectTime, reading.jump, clock_.advancing(), clock_.speed(), true});
    }
    nextTick_ = now + kTickSeconds;
}

bool Follower::colourDue() const {
    const long wanted = wantedFrame();
    return colourWanted_ && !decoderMissing_ && decoderFailures_ < kDecoderAttempts && devicesOn_ &&
           wanted >= 0 && wanted != lastColourFrame_;
}

bool Follower::waitsForFrames() const {
    return colourDue() && decoder_.running() && !decoder_.ended() &&
           decoder_.nextFrame() <= wantedFrame();
}

long Follower::wantedFrame() const {
    return fps_ > 0.0 && clock_.hasPosition() ? std::lround(clock_.reportedPosition() * fps_) : -1;
}

void Follower::restartDecoder(long frame) {
    bool notFound = false;
    std::string problem;
    if (decoder_.start(video_, fps_, frame, notFound, problem)) {
        return;
    }
    decoderMissing_ = true;
    say(err_, prefix() + "cannot start " + settings_.decoder + " (" + problem +
                  (notFound ? "; is it installed?" : "") +
                  "): automatic colour is off, the effects still play\n");
}

void Follower::pumpColour() {
    if (!colourDue()) {
        return;
    }
    if (decoder_.endedWithoutFrames()) {
        // It cannot decode this video (its own messages say why): retried a few times, as a
        // decoder started at a seek may end at once, then given up for the video.
        decoder_.stop();
        if (++decoderFailures_ == kDecoderAttempts) {
            say(err_, prefix() + settings_.decoder + " gave no frames of " + terminalText(video_) +
                          " in " + std::to_string(kDecoderAttempts) +
                          " starts: automatic colour is off for it, the effects still play\n");
            return;
        }
    }
    const long wanted = wantedFrame();
    const bool behind = wanted - decoder_.nextFrame() > std::lround(kDecoderCatchUpSeconds * fps_);
    if (!decoder_.running() || decoder_.nextFrame() > wanted || behind) {
        restartDecoder(wanted);
    }
    while (decoder_.running() && decoder_.readFrame()) {
        decoderFailures_ = 0;
        if (decoder_.frameIndex() < wanted) {
            ++framesDropped_;  // the picture has moved on past it
            continue;
        }
        const int result = facade_.lightFromPicture(decoder_.frame(), 256);
        (result == 4 ? framesDropped_ : framesTaken_)++;
        lastColourFrame_ = wanted;
        break;
    }
}

void Follower::switchDevices(bool on) {
    if (devicesOn_ != on) {
        facade_.activateAllDevices(on);
        devicesOn_ = on;
        if (showObserver_ && !on) {
            showObserver_({lastHanded_ - settings_.offset, false, false, clock_.speed(), false});
        }
    }
}

void Follower::reportDeviceErrors() {
    _pair errors{};
    facade_.getDeviceErrorMessages(errors);
    for (int i = 0; i < errors.messageCount; ++i) {
        say(err_, "device error at " + seconds(lastHanded_) +
                      " s: " + terminalText(errors.messages[i]) + "\n");
    }
}

std::string Follower::following() const {
    return std::string("Following ") + player_.name() + ": ";
}

std::string Follower::prefix() const {
    return "immersa " + settings_.command + ": ";
}

void Follower::say(std::ostream& stream, const std::string& line) {
    if (settings_.statusLine) {
        nextStatus_ = 0.0;  // the status line comes back at once, below
        if (&stream == &out_) {
            writeLine(out_, "\r\033[K" + line);
            return;
        }
        writeLine(out_, "\r\033[K");  // the line goes above the status line
    }
    writeLine(stream, line);
}

void Follower::showStatus(double now, bool force) {
    if (!settings_.statusLine || (!force && now < nextStatus_)) {
        return;
    }
    nextStatus_ = now + kStatusSeconds;
    std::string line = "\r" + seconds(lastHanded_) + " s " + (paused_ ? "paused " : "playing") +
                       "  effects played " + std::to_string(ticksThatPlayed_);
    if (colourWanted_) {
        line += "  frames " + std::to_string(framesTaken_) + " taken, " +
                std::to_string(framesDropped_) + " dropped";
    }
    writeLine(out_, line + "\033[K");
}

void Follower::summarize(bool playerGone) {
    writeLine(out_, (playerGone ? std::string(player_.name()) + " has gone: " : "Stopped: ") +
                        std::to_string(ticks_) + " times handed on, effects played at " +
                        std::to_string(ticksThatPlayed_) + " of them\n");
    if (framesTaken_ + framesDropped_ > 0) {
        writeLine(out_, "Frames: " + std::to_string(framesTaken_) + " taken, " +
                            std::to_string(framesDropped_) + " dropped\n");
    }
}

}  // namespace immersa::tool
