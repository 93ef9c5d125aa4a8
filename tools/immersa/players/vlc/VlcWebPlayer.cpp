// VLC's web interface: status.json polled over HTTP/1.1 with the password, its changes as player
// events.
#include "players/vlc/VlcWebPlayer.h"

#include "players/vlc/VlcRemotePlayer.h"
#include "text/NumberText.h"

#include <cstdlib>

namespace immersa::tool {

namespace {

constexpr double kPollSeconds = 0.05;
// VLC 3.0's position moves every 0.24 to 0.51 s of wall time (measured headless, 6 s at normal
// and at double speed: 0.28 s on average, as the steps of position × length show), and is right
// when it moves (within 0.03 s of the time run on since the move before); seen within a poll's
// interval.
constexpr double kUpdateGapSeconds = 0.51;
// status.json is about 2 kB, playlist.json grows with the playlist; a reply beyond this is no
// answer of VLC's to us.
constexpr std::size_t kMaxReplyBytes = 4 << 20;
constexpr int kRequestTimeoutMs = 1000;

// The frame rate of the first video stream in status.json's information.
double frameRateOf(const Json& status) {
    const Json& category = member(member(status, "information"), "category");
    if (!category.is_object()) {
        return 0.0;
    }
    for (const auto& stream : category.items()) {
        if (textOf(member(stream.value(), "Type")) == "Video") {
            double rate = 0.0;
            return readDecimal(textOf(member(stream.value(), "Frame_rate")), rate) ? rate : 0.0;
        }
    }
    return 0.0;
}

// The playlist item marked current, searched depth first; null when none is.
const Json* currentItem(const Json& node, int depth) {
    if (!node.is_object() || depth > kMaxPlayerJsonDepth) {
        return nullptr;
    }
    if (member(node, "current").is_string()) {
        return &node;
    }
    const Json& children = member(node, "children");
    if (children.is_array()) {
        for (const Json& child : children) {
            if (const Json* found = currentItem(child, depth + 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

std::string base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(value >> 18) & 63];
        out += kDigits[(value >> 12) & 63];
        out += kDigits[(value >> 6) & 63];
        out += kDigits[value & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                               (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        out += kDigits[(value >> 18) & 63];
        out += kDigits[(value >> 12) & 63];
        out += two ? kDigits[(value >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

VlcWebPlayer::VlcWebPlayer(std::string host, int port, std::string password)
    : host_(std::move(host)), port_(port), authorization_("Basic " + base64(":" + password)) {}

std::unique_ptr<VlcWebPlayer> VlcWebPlayer::connect(const std::string& host, int port,
                                                    const std::string& password,
                                                    int answerTimeoutMs, std::string& problem) {
    const std::string where = host + ":" + std::to_string(port);
    std::unique_ptr<VlcWebPlayer> player(new VlcWebPlayer(host, port, password));
    if (!player->ask("/requests/status.json")) {
        problem = "cannot connect to VLC's web interface at " + where + ": " + player->problem_;
        return nullptr;
    }
    const double deadline = monotonicSeconds() + answerTimeoutMs / 1000.0;
    std::vector<bool> ready;
    while (!player->receive()) {
        const double left = deadline - monotonicSeconds();
        if (left <= 0.0) {
            problem = where + " is not VLC's web interface (no answer within " +
                      std::to_string(answerTimeoutMs) + " ms)";
            return nullptr;
        }
        platform::waitForInput({player->socket_->waitHandle()}, static_cast<int>(left * 1000) + 1,
                               ready);
    }
    std::string body;
    if (!player->replyBody(body)) {
        problem = where + ": " + player->problem_;
        return nullptr;
    }
    const Json status = readPlayerJson(body);
    if (!member(status, "state").is_string() || !member(status, "apiversion").is_number()) {
        problem = where + " is not VLC's web interface (its status.json has no state)";
        return nullptr;
    }
    player->socket_.reset();
    return player;
}

bool VlcWebPlayer::start() {
    nextPoll_ = 0.0;  // the first status at once
    return true;
}

std::vector<platform::WaitHandle> VlcWebPlayer::waitHandles() const {
    if (socket_ == nullptr) {
        return {};
    }
    return {socket_->waitHandle()};
}

double VlcWebPlayer::nextPoll() const {
    return socket_ == nullptr ? nextPoll_ : std::numeric_limits<double>::infinity();
}

double VlcWebPlayer::updatePeriod() const {
    return kUpdateGapSeconds + kPollSeconds;
}

bool VlcWebPlayer::ask(const char* path) {
    std::string reason;
    socket_ = platform::TcpSocket::connect(host_, port_, kRequestTimeoutMs, reason);
    if (socket_ == nullptr) {
        problem_ = reason;
        return false;
    }
    reply_.clear();
    const std::string request = std::string("GET ") + path + " HTTP/1.1\r\nHost: " + host_ + ":" +
                                std::to_string(port_) + "\r\nAuthorization: " + authorization_ +
                                "\r\nConnection: close\r\n\r\n";
    if (!socket_->sendAll(request)) {
        problem_ = "the connection closed before the request went out";
        socket_.reset();
        return false;
    }
    return true;
}

bool VlcWebPlayer::receive() {
    char buffer[16384];
    while (true) {
        const platform::ReadCount n = socket_->readSome(buffer, sizeof buffer);
        if (n == 0) {
            return false;
        }
        if (n == platform::kReadEnded) {
            return true;
        }
        reply_.append(buffer, static_cast<std::size_t>(n));
        if (reply_.size() > kMaxReplyBytes) {
            return true;
        }
    }
}

bool VlcWebPlayer::replyBody(std::string& body) {
    if (reply_.size() > kMaxReplyBytes) {
        problem_ = "a reply of more than " + std::to_string(kMaxReplyBytes) +
                   " bytes is no answer of VLC's web interface";
        return false;
    }
    if (reply_.rfind("HTTP/1.", 0) != 0 || reply_.size() < 12) {
        problem_ = reply_.empty() ? "VLC closed the connection without a reply"
                                  : "what answers is not VLC's web interface (no HTTP reply)";
        return false;
    }
    const std::string code = reply_.substr(9, 3);
    if (code == "401") {
        problem_ = "VLC's web interface refused the password (HTTP 401)";
        return false;
    }
    if (code != "200") {
        problem_ = "VLC's web interface answered HTTP " + code;
        return false;
    }
    const std::size_t headersEnd = reply_.find("\r\n\r\n");
    if (headersEnd == std::string::npos) {
        problem_ = "VLC's reply was cut off in its headers";
        return false;
    }
    body = reply_.substr(headersEnd + 4);
    // VLC sends a Content-Length with every reply: a shorter body was cut off.
    std::string headers = reply_.substr(0, headersEnd);
    for (char& c : headers) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::size_t length = headers.find("\r\ncontent-length:");
    if (length != std::string::npos) {
        const unsigned long expected = std::strtoul(headers.c_str() + length + 17, nullptr, 10);
        if (body.size() < expected) {
            problem_ = "VLC's reply was cut off (" + std::to_string(body.size()) + " of " +
                       std::to_string(expected) + " bytes)";
            return false;
        }
    }
    return true;
}

bool VlcWebPlayer::readEvents(std::vector<PlayerEvent>& events, double now) {
    if (socket_ == nullptr) {
        if (now < nextPoll_) {
            return true;
        }
        askingPlaylist_ = playlistDue_;
        if (!ask(askingPlaylist_ ? "/requests/playlist.json" : "/requests/status.json")) {
            problem_.clear();  // refused: VLC has quit
            return false;
        }
        nextPoll_ = now + kPollSeconds;
        return true;
    }
    if (!receive()) {
        return true;
    }
    socket_.reset();
    std::string body;
    if (!replyBody(body)) {
        return false;
    }
    const Json value = readPlayerJson(body);
    if (!value.is_object()) {
        problem_ = "VLC's web interface sent something that is no JSON object";
        return false;
    }
    if (askingPlaylist_) {
        takePlaylist(value, events);
    } else {
        takeStatus(value, events);
    }
    return true;
}

void VlcWebPlayer::takePlaylist(const Json& playlist, std::vector<PlayerEvent>& events) {
    playlistDue_ = false;
    const Json* item = currentItem(playlist, 0);
    if (item == nullptr) {
        return;
    }
    fileKnown_ = true;
    events.push_back(
        playerEvent(PlayerEvent::Kind::File, 0.0, false, pathOfUri(textOf(member(*item, "uri")))));
    if (length_ > 0.0) {
        events.push_back(playerEvent(PlayerEvent::Kind::Duration, length_));
    }
}

void VlcWebPlayer::takeStatus(const Json& status, std::vector<PlayerEvent>& events) {
    using Kind = PlayerEvent::Kind;
    const std::string& state = textOf(member(status, "state"));
    const long playlistId = static_cast<long>(numberOf(member(status, "currentplid"), -1.0));
    const bool stopped = state == "stopped" || playlistId < 0;
    if ((stopped || playlistId != playlistId_) && fileKnown_) {
        if (state_ == "playing" || state_ == "paused") {
            events.push_back(playerEvent(Kind::EndReached));
        }
        events.push_back(playerEvent(Kind::FileEnded));
        fileKnown_ = false;
        position_ = -1.0;
        state_.clear();  // the next input's playing switches the room on again
    }
    if (!stopped && playlistId != playlistId_) {
        playlistDue_ = true;  // the next request asks for the new input's path
        const double frameRate = frameRateOf(status);
        events.push_back(playerEvent(Kind::FrameRate, frameRate));
    }
    playlistId_ = stopped ? -1 : playlistId;
    const double length = numberOf(member(status, "length"), -1.0);
    if (length != length_ && length > 0.0 && fileKnown_) {
        events.push_back(playerEvent(Kind::Duration, length));
    }
    length_ = length;
    const double rate = numberOf(member(status, "rate"), 1.0);
    if (rate != rate_) {
        events.push_back(playerEvent(Kind::Speed, rate));
        rate_ = rate;
    }
    if (!stopped) {
        const double fraction = numberOf(member(status, "position"), -1.0);
        const double time = length > 0.0 && fraction >= 0.0
                                ? fraction * length
                                : numberOf(member(status, "time"), -1.0);
        // held back until the input's path has come: its first time is then one jump
        if (time >= 0.0 && time != position_ && fileKnown_) {
            position_ = time;
            events.push_back(playerEvent(Kind::Position, time));
        }
    }
    if (state != state_) {
        if (state == "paused") {
            events.push_back(playerEvent(Kind::Pause, 0.0, true));
        } else if (state == "playing") {
            events.push_back(playerEvent(Kind::Pause, 0.0, false));
            events.push_back(playerEvent(Kind::PlaybackRestart));
        }
        state_ = state;
    }
}

}  // namespace immersa::tool
