// Kodi's JSON-RPC: requests with ids, replies and notifications back to back, turned into player
// events.
#include "players/kodi/KodiPlayer.h"

#include <algorithm>
#include <cmath>

namespace immersa::tool {

namespace {

constexpr double kPollSeconds = 0.05;
// Kodi's time moves in steps of about 0.2 s (its player's clock as JSON-RPC reads it), seen
// within a poll's interval.
constexpr double kPositionStepSeconds = 0.2;
// A GetProperties unanswered for this long is asked again.
constexpr double kAnswerSeconds = 1.0;
// How long after Player.OnSeek Kodi may still answer with the time before the seek, and how
// close to that time an answer counts as not landed yet.
constexpr double kLandingSeconds = 1.5;
constexpr double kLandedSeconds = 0.5;
// Requests kept for their replies at most.
constexpr std::size_t kMaxPending = 256;

}  // namespace

double kodiSeconds(const Json& time) {
    if (!time.is_object()) {
        return -1.0;
    }
    return numberOf(member(time, "hours"), 0.0) * 3600.0 +
           numberOf(member(time, "minutes"), 0.0) * 60.0 + numberOf(member(time, "seconds"), 0.0) +
           numberOf(member(time, "milliseconds"), 0.0) / 1000.0;
}

KodiPlayer::KodiPlayer(std::unique_ptr<platform::TcpSocket> socket) : socket_(std::move(socket)) {}

std::unique_ptr<KodiPlayer> KodiPlayer::connect(const std::string& host, int port,
                                                int answerTimeoutMs, std::string& problem) {
    const std::string where = host + ":" + std::to_string(port);
    std::string reason;
    auto socket = platform::TcpSocket::connect(host, port, answerTimeoutMs, reason);
    if (socket == nullptr) {
        problem = "cannot connect to Kodi at " + where + ": " + reason;
        return nullptr;
    }
    std::unique_ptr<KodiPlayer> player(new KodiPlayer(std::move(socket)));
    const std::string notKodi = where + " is not Kodi's JSON-RPC";
    if (!player->ask("JSONRPC.Version", nullptr, Asked::Version)) {
        problem = "Kodi at " + where + " closed the connection";
        return nullptr;
    }
    const double deadline = monotonicSeconds() + answerTimeoutMs / 1000.0;
    std::vector<bool> ready;
    std::vector<PlayerEvent> ignored;
    while (!player->versionSeen_) {
        const bool open = player->receive();
        std::string text;
        while (player->stream_.next(text)) {
            const Json message = readPlayerJson(text);
            if (!message.is_object()) {
                problem = notKodi + " (a reply that is no JSON object)";
                return nullptr;
            }
            player->take(message, ignored);
        }
        if (player->stream_.broken()) {
            problem = notKodi + " (its reply is no JSON object)";
            return nullptr;
        }
        if (player->versionSeen_) {
            break;
        }
        if (!open) {
            problem = notKodi + " (it closed the connection without an answer)";
            return nullptr;
        }
        const double left = deadline - monotonicSeconds();
        if (left <= 0.0) {
            problem = notKodi + " (no answer in its protocol within " +
                      std::to_string(answerTimeoutMs) + " ms)";
            return nullptr;
        }
        platform::waitForInput({player->socket_->waitHandle()}, static_cast<int>(left * 1000) + 1,
                               ready);
    }
    return player;
}

bool KodiPlayer::start() {
    return ask("Player.GetActivePlayers", nullptr, Asked::ActivePlayers);
}

std::vector<platform::WaitHandle> KodiPlayer::waitHandles() const {
    return {socket_->waitHandle()};
}

double KodiPlayer::nextPoll() const {
    return playerId_ >= 0 ? nextPoll_ : std::numeric_limits<double>::infinity();
}

double KodiPlayer::updatePeriod() const {
    return kPositionStepSeconds + kPollSeconds;
}

bool KodiPlayer::ask(const char* method, Json params, Asked what) {
    const long id = nextId_++;
    if (pending_.size() > kMaxPending) {
        pending_.clear();  // replies that never came; a late one is then ignored
    }
    Json request = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    if (!params.is_null()) {
        request["params"] = std::move(params);
    }
    pending_[id] = Request{what, seekCount_};
    return socket_->sendAll(request.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool KodiPlayer::receive() {
    char buffer[16384];
    const platform::ReadCount n = socket_->readSome(buffer, sizeof buffer);
    if (n > 0) {
        stream_.append(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return n != platform::kReadEnded;
}

bool KodiPlayer::readEvents(std::vector<PlayerEvent>& events, double now) {
    const bool open = receive();
    std::string text;
    while (stream_.next(text)) {
        const Json message = readPlayerJson(text);
        if (!message.is_object()) {
            problem_ = "Kodi sent something that is no JSON object";
            return false;
        }
        take(message, events);
    }
    if (stream_.broken()) {
        problem_ = "Kodi sent something that is no JSON-RPC";
        return false;
    }
    if (!open) {
        if (stream_.holdsPart()) {
            problem_ = "Kodi closed the connection in the middle of a message";
        }
        return false;
    }
    if (playerId_ >= 0 && now >= nextPoll_ &&
        (!propertiesPending_ || now - askedAt_ > kAnswerSeconds)) {
        if (!ask("Player.GetProperties",
                 {{"playerid", playerId_}, {"properties", {"time", "speed", "totaltime"}}},
                 Asked::Properties)) {
            return false;
        }
        propertiesPending_ = true;
        askedAt_ = now;
        nextPoll_ = now + kPollSeconds;
    }
    return true;
}

void KodiPlayer::take(const Json& message, std::vector<PlayerEvent>& events) {
    const Json& method = member(message, "method");
    if (method.is_string()) {
        takeNotification(textOf(method), member(member(message, "params"), "data"), events);
        return;
    }
    const Json& id = member(message, "id");
    const auto found = id.is_number_integer() ? pending_.find(id.get<long>()) : pending_.end();
    if (found == pending_.end()) {
        return;
    }
    const Request request = found->second;
    pending_.erase(found);
    const Json& result = member(message, "result");
    switch (request.what) {
        case Asked::Version:
            versionSeen_ = member(member(result, "version"), "major").is_number();
            break;
        case Asked::ActivePlayers:
            if (result.is_array()) {
                for (const Json& active : result) {
                    if (textOf(member(active, "type")) == "video") {
                        playerStarted(static_cast<long>(numberOf(member(active, "playerid"), -1)),
                                      events);
                    }
                }
            }
            break;
        case Asked::Item: {
            const std::string& file = textOf(member(member(result, "item"), "file"));
            if (!file.empty() && playerId_ >= 0) {
                fileKnown_ = true;
                events.push_back(playerEvent(PlayerEvent::Kind::File, 0.0, false, file));
            }
            break;
        }
        case Asked::Properties:
            propertiesPending_ = false;
            if (request.seekCount == seekCount_ && playerId_ >= 0) {
                takeProperties(result, events);
            }
            break;
    }
}

void KodiPlayer::playerStarted(long playerId, std::vector<PlayerEvent>& events) {
    if (playerId < 0) {
        return;
    }
    if (fileKnown_) {
        events.push_back(playerEvent(PlayerEvent::Kind::FileEnded));
        fileKnown_ = false;
    }
    playerId_ = playerId;
    position_ = -1.0;
    duration_ = -1.0;
    nextPoll_ = 0.0;
    ask("Player.GetItem", {{"playerid", playerId}, {"properties", {"file"}}}, Asked::Item);
}

void KodiPlayer::takeProperties(const Json& result, std::vector<PlayerEvent>& events) {
    using Kind = PlayerEvent::Kind;
    const double speed = numberOf(member(result, "speed"), speed_);
    // Kodi's speed is 0 while paused; until a notification has said so, the speed tells.
    const bool paused = pauseNotified_ ? paused_ : speed == 0.0;
    if (paused != paused_) {
        events.push_back(playerEvent(Kind::Pause, 0.0, paused));
        if (!paused) {
            events.push_back(playerEvent(Kind::PlaybackRestart));
        }
        paused_ = paused;
    }
    if (!paused && speed != speed_) {
        events.push_back(playerEvent(Kind::Speed, speed));
        speed_ = speed;
    }
    const double total = kodiSeconds(member(result, "totaltime"));
    if (total > 0.0 && total != duration_) {
        events.push_back(playerEvent(Kind::Duration, total));
        duration_ = total;
    }
    const double time = kodiSeconds(member(result, "time"));
    if (total <= 0.0) {
        return;  // between two videos, or past the end: Kodi answers with a time of 0
    }
    // Player.OnSeek comes before the player has landed: until it has, Kodi still answers with
    // about the time before the seek, held where the seek began or run on since (both seen, the
    // first on a loaded machine); where it lands may be a keyframe away from the seek's time. The
    // first answer near the target or away from the old times is the landing (at the latest after
    // a while).
    if (seekTarget_ >= 0.0) {
        const double now = monotonicSeconds();
        const double oldTime =
            seekFrom_ + (paused_ ? 0.0 : (now - (seekDeadline_ - kLandingSeconds)) * speed_);
        const bool amongOldTimes = time > std::min(seekFrom_, oldTime) - kLandedSeconds &&
                                   time < std::max(seekFrom_, oldTime) + kLandedSeconds;
        const bool stale = amongOldTimes && std::fabs(time - seekTarget_) >= kLandedSeconds &&
                           std::fabs(seekTarget_ - seekFrom_) >= kLandedSeconds;
        if (stale && now < seekDeadline_) {
            return;
        }
        seekTarget_ = -1.0;
        position_ = time;
        events.push_back(playerEvent(Kind::Position, time));
        events.push_back(playerEvent(Kind::PlaybackRestart));
        return;
    }
    // held back until the video's path has come: its first time is then one jump
    if (time >= 0.0 && time != position_ && fileKnown_) {
        events.push_back(playerEvent(Kind::Position, time));
        position_ = time;
    }
}

void KodiPlayer::takeNotification(const std::string& method, const Json& data,
                                  std::vector<PlayerEvent>& events) {
    using Kind = PlayerEvent::Kind;
    const Json& player = member(data, "player");
    if (method == "Player.OnPlay") {
        playerStarted(static_cast<long>(numberOf(member(player, "playerid"), -1)), events);
    } else if (method == "Player.OnAVStart") {
        pauseNotified_ = true;
        paused_ = false;
        events.push_back(playerEvent(Kind::Pause, 0.0, false));
        events.push_back(playerEvent(Kind::PlaybackRestart));
    } else if (method == "Player.OnPause") {
        pauseNotified_ = true;
        paused_ = true;
        events.push_back(playerEvent(Kind::Pause, 0.0, true));
    } else if (method == "Player.OnResume") {
        pauseNotified_ = true;
        paused_ = false;
        events.push_back(playerEvent(Kind::Pause, 0.0, false));
        events.push_back(playerEvent(Kind::PlaybackRestart));
    } else if (method == "Player.OnSpeedChanged") {
        const double speed = numberOf(member(player, "speed"), 0.0);
        if (speed > 0.0 && speed != speed_) {
            speed_ = speed;
            events.push_back(playerEvent(Kind::Speed, speed));
        }
    } else if (method == "Player.OnSeek") {
        // The time the seek landed at; a position asked before it is no longer true.
        const double time = kodiSeconds(member(player, "time"));
        // Where it lands comes with the first answer from there (one jump, as mpv's seeks).
        ++seekCount_;
        events.push_back(playerEvent(Kind::SeekStarted));
        seekTarget_ = time >= 0.0 ? time : position_;
        seekFrom_ = position_;
        seekDeadline_ = monotonicSeconds() + kLandingSeconds;
    } else if (method == "Player.OnStop") {
        if (member(data, "end").is_boolean() && member(data, "end").get<bool>()) {
            events.push_back(playerEvent(Kind::EndReached));
        }
        if (fileKnown_ || playerId_ >= 0) {
            events.push_back(playerEvent(Kind::FileEnded));
        }
        fileKnown_ = false;
        playerId_ = -1;
        position_ = -1.0;
    }
}

}  // namespace immersa::tool
