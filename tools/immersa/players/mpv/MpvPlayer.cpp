// mpv's observed properties and events as player events.
#include "players/mpv/MpvPlayer.h"

namespace immersa::tool {

namespace {

// The properties followed, by observation id.
const char* const kProperties[] = {"time-pos",    "pause", "seeking",       "speed",   "core-idle",
                                   "eof-reached", "path",  "container-fps", "duration"};

void translateProperty(const std::string& name, const Json& data,
                       std::vector<PlayerEvent>& events) {
    using Kind = PlayerEvent::Kind;
    if (name == "time-pos") {
        events.push_back(data.is_number() ? playerEvent(Kind::Position, data.get<double>())
                                          : playerEvent(Kind::PositionUnknown));
    } else if (name == "pause" && data.is_boolean()) {
        events.push_back(playerEvent(Kind::Pause, 0.0, data.get<bool>()));
    } else if (name == "seeking" && data.is_boolean() && !data.get<bool>()) {
        // mpv's playback-restart event says the same just before; this only makes sure a seek
        // never holds the time for good
        events.push_back(playerEvent(Kind::SeekEnded));
    } else if (name == "speed" && data.is_number()) {
        events.push_back(playerEvent(Kind::Speed, data.get<double>()));
    } else if (name == "core-idle" && data.is_boolean()) {
        events.push_back(playerEvent(Kind::Idle, 0.0, data.get<bool>()));
    } else if (name == "eof-reached" && data.is_boolean() && data.get<bool>()) {
        events.push_back(playerEvent(Kind::EndReached));
    } else if (name == "path" && data.is_string()) {
        events.push_back(playerEvent(Kind::File, 0.0, false, textOf(data)));
    } else if (name == "container-fps") {
        events.push_back(playerEvent(Kind::FrameRate, data.is_number() ? data.get<double>() : 0.0));
    } else if (name == "duration" && data.is_number()) {
        events.push_back(playerEvent(Kind::Duration, data.get<double>()));
    }
}

}  // namespace

MpvPlayer::MpvPlayer(std::unique_ptr<MpvClient> client) : client_(std::move(client)) {}

bool MpvPlayer::start() {
    long id = 1;
    bool sent = true;
    for (const char* name : kProperties) {
        sent = client_->observe(name, id++) && sent;
    }
    return sent;
}

std::vector<platform::WaitHandle> MpvPlayer::waitHandles() const {
    return {client_->waitHandle()};
}

bool MpvPlayer::readEvents(std::vector<PlayerEvent>& events, double) {
    messages_.clear();
    const bool open = client_->readMessages(messages_);
    for (const MpvMessage& message : messages_) {
        translate(message, events);
    }
    return open;
}

void MpvPlayer::translate(const MpvMessage& message, std::vector<PlayerEvent>& events) {
    using Kind = PlayerEvent::Kind;
    const std::string& name = message.event;
    if (name == "property-change") {
        translateProperty(textOf(member(message.body, "name")), member(message.body, "data"),
                          events);
    } else if (name == "seek") {
        events.push_back(playerEvent(Kind::SeekStarted));
    } else if (name == "playback-restart") {
        events.push_back(playerEvent(Kind::PlaybackRestart));
    } else if (name == "end-file") {
        events.push_back(playerEvent(Kind::FileEnded));
    }
}

}  // namespace immersa::tool
