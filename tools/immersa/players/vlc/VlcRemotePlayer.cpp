// VLC's remote-control lines: get_time polled, status changes turned into player events.
#include "players/vlc/VlcRemotePlayer.h"

#include "platform/WaitHandle.h"
#include "text/NumberText.h"

#include <cstdlib>

namespace immersa::tool {

namespace {

constexpr double kPollSeconds = 0.05;
// VLC 3.0 moves the time of its input every 0.24 to 0.51 s of playback (measured at normal
// speed, headless); get_time answers with the whole seconds of the last move.
constexpr double kUpdateGapSeconds = 0.51;
// A get_time that has had no answer for this long is asked again (VLC never drops one, but a
// reply lost among status lines must not stop the polls for good).
constexpr double kAnswerSeconds = 1.0;
// No line of VLC's is anywhere near this long; a peer that sends one is not VLC.
constexpr std::size_t kMaxLineBytes = 65536;
constexpr char kStatusChange[] = "status change: ( ";
// VLC tells where a seek landed up to this long after the get_time that saw it land, if one did.
constexpr double kSeekAnswerSeconds = 0.6;

bool isWholeNumber(const std::string& text) {
    return !text.empty() && text.size() < 12 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string pathOfUri(const std::string& uri) {
    if (uri.rfind("file://", 0) != 0) {
        return uri;
    }
    std::string path;
    for (std::size_t i = 7; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && hexValue(uri[i + 1]) >= 0 &&
            hexValue(uri[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(uri[i + 1]) * 16 + hexValue(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

VlcRemotePlayer::VlcRemotePlayer(std::unique_ptr<platform::TcpSocket> socket)
    : socket_(std::move(socket)) {}

std::unique_ptr<VlcRemotePlayer> VlcRemotePlayer::connect(const std::string& host, int port,
                                                          int answerTimeoutMs,
                                                          std::string& problem) {
    const std::string where = host + ":" + std::to_string(port);
    std::string reason;
    auto socket = platform::TcpSocket::connect(host, port, answerTimeoutMs, reason);
    if (socket == nullptr) {
        problem = "cannot connect to VLC's remote control at " + where + ": " + reason;
        return nullptr;
    }
    std::unique_ptr<VlcRemotePlayer> player(new VlcRemotePlayer(std::move(socket)));
    if (!player->socket_->sendAll("status\n")) {
        problem = "VLC's remote control at " + where + " closed the connection";
        return nullptr;
    }
    // The reply to status ends with "status: returned 0 (no error)"; the status lines before it
    // stay in received_ for the first readEvents.
    const double deadline = monotonicSeconds() + answerTimeoutMs / 1000.0;
    std::vector<bool> ready;
    while (true) {
        const bool open = player->receive();
        if (player->received_.find("status: returned") != std::string::npos) {
            return player;
        }
        if (!open) {
            problem =
                "VLC's remote control at " + where + " closed the connection without answering";
            return nullptr;
        }
        const double left = deadline - monotonicSeconds();
        if (left <= 0.0 || player->received_.size() > kMaxLineBytes) {
            problem = where + " is not VLC's remote control (no answer in its protocol within " +
                      std::to_string(answerTimeoutMs) +
                      " ms; VLC serves one client at a time: is another one connected?)";
            return nullptr;
        }
        platform::waitForInput({player->socket_->waitHandle()}, static_cast<int>(left * 1000) + 1,
                               ready);
    }
}

std::vector<platform::WaitHandle> VlcRemotePlayer::waitHandles() const {
    return {socket_->waitHandle()};
}

double VlcRemotePlayer::updatePeriod() const {
    return kUpdateGapSeconds + kPollSeconds;
}

bool VlcRemotePlayer::receive() {
    char buffer[16384];
    const platform::ReadCount n = socket_->readSome(buffer, sizeof buffer);
    if (n > 0) {
        received_.append(buffer, static_cast<std::size_t>(n));
    }
    return n != platform::kReadEnded;
}

bool VlcRemotePlayer::takeLines(std::vector<PlayerEvent>& events) {
    std::size_t start = 0;
    for (std::size_t end; (end = received_.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string line = received_.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        takeLine(line, events);
    }
    received_.erase(0, start);
    if (received_.size() > kMaxLineBytes) {
        problem_ = "VLC's remote control sent a line of more than " +
                   std::to_string(kMaxLineBytes) + " bytes: this is not VLC";
        return false;
    }
    return true;
}

bool VlcRemotePlayer::readEvents(std::vector<PlayerEvent>& events, double now) {
    const bool open = receive();
    if (!takeLines(events)) {
        return false;
    }
    if (!open) {
        if (!received_.empty()) {
            problem_ = "VLC's remote control closed the connection in the middle of a line";
        }
        return false;
    }
    if (now >= nextPoll_ && (askedAt_ < 0.0 || now - askedAt_ > kAnswerSeconds)) {
        if (!socket_->sendAll("get_time\n")) {
            return false;
        }
        askedAt_ = now;
        nextPoll_ = now + kPollSeconds;
    }
    return true;
}

void VlcRemotePlayer::takeLine(const std::string& line, std::vector<PlayerEvent>& events) {
    using Kind = PlayerEvent::Kind;
    if (line.rfind(kStatusChange, 0) == 0) {
        const std::size_t close = line.rfind(" )");
        const std::size_t from = sizeof kStatusChange - 1;
        takeStatusChange(
            line.substr(from, close == std::string::npos || close < from ? std::string::npos
                                                                         : close - from),
            events);
        return;
    }
    if (isWholeNumber(line) && askedAt_ >= 0.0) {
        askedAt_ = -1.0;
        const long seconds = std::atol(line.c_str());
        if (staleAnswer_) {
            staleAnswer_ = false;
            return;
        }
        if (fileKnown_ && seconds != lastTime_) {
            lastTime_ = seconds;
            lastChangeAt_ = monotonicSeconds();
            events.push_back(playerEvent(Kind::Position, static_cast<double>(seconds)));
        }
    }
    // Anything else answers a command of ours ("status: returned 0") or tells the user what to
    // type ("Type 'pause' to continue."): nothing to follow.
}

void VlcRemotePlayer::takeStatusChange(const std::string& change,
                                       std::vector<PlayerEvent>& events) {
    using Kind = PlayerEvent::Kind;
    const auto startsWith = [&](const char* prefix) { return change.rfind(prefix, 0) == 0; };
    if (startsWith("new input: ")) {
        if (fileKnown_) {
            events.push_back(playerEvent(Kind::FileEnded));
        }
        fileKnown_ = true;
        lastTime_ = -1;
        events.push_back(playerEvent(Kind::File, 0.0, false, pathOfUri(change.substr(11))));
    } else if (startsWith("pause state:")) {
        events.push_back(playerEvent(Kind::Pause, 0.0, true));
    } else if (startsWith("play state: 3")) {
        events.push_back(playerEvent(Kind::Pause, 0.0, false));
        events.push_back(playerEvent(Kind::PlaybackRestart));
    } else if (startsWith("play state: 4") || startsWith("stop state:")) {
        // the end of the input ("play state: 4 ): End") or a stop
        if (fileKnown_) {
            events.push_back(playerEvent(Kind::EndReached));
            events.push_back(playerEvent(Kind::FileEnded));
        }
        fileKnown_ = false;
        lastTime_ = -1;
    } else if (startsWith("new rate: ")) {
        double rate = 0.0;
        if (readDecimal(change.substr(10), rate)) {
            events.push_back(playerEvent(Kind::Speed, rate));
        }
    } else if (startsWith("time: ") && fileKnown_) {
        // Where playback restarted (after a seek, or a pause), to the second: VLC is at that
        // second's start, so the time is exactly that, unless the poll just before saw the same
        // second come (VLC says it again once it plays from there).
        const long seconds = std::atol(change.c_str() + 6);
        const double now = monotonicSeconds();
        if (seconds == lastTime_ && now - lastChangeAt_ < kSeekAnswerSeconds) {
            return;
        }
        lastTime_ = seconds;
        lastChangeAt_ = now;
        // a get_time asked before may still answer with the time before the seek
        staleAnswer_ = askedAt_ >= 0.0;
        events.push_back(playerEvent(Kind::Position, static_cast<double>(seconds), true));
        events.push_back(playerEvent(Kind::PlaybackRestart));
    }
}

}  // namespace immersa::tool
