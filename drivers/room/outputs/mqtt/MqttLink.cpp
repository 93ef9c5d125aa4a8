// The link's thread runs libmosquitto's loop itself (connect, read, write, keep-alive) in short
// steps, so that it sees a stop, a flush and the devices' due payloads between them.
#include "MqttLink.h"

#include "FrameLoop.h"
#include "MessageText.h"
#include "PatchFile.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>

namespace room {

namespace {

constexpr int kKeepAliveSeconds = 15;
// A password file holds one line; anything larger is not one.
constexpr std::size_t kMaxPasswordFileBytes = 4096;

std::once_flag libraryStarted;

}  // namespace

MqttLink::MqttLink(MqttBroker broker, std::string name, std::vector<Device> devices,
                   std::vector<Announcement> announcements, ProblemSink problems)
    : broker_(std::move(broker)),
      name_(std::move(name)),
      devices_(std::move(devices)),
      announcements_(std::move(announcements)),
      problems_(std::move(problems)),
      slots_(devices_.size()) {}

MqttLink::~MqttLink() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    if (client_ != nullptr) {
        mosquitto_destroy(client_);
    }
}

bool MqttLink::start(std::string& error) {
    if (thread_.joinable()) {
        return true;
    }
    // libmosquitto's global set-up (its TLS library); never undone, as other parts of the
    // process may use the library too.
    std::call_once(libraryStarted, [] { mosquitto_lib_init(); });
    const std::string where = name_ + ": broker " + quoted(broker_.url);
    if (client_ == nullptr) {
        // No client id: the broker gives one, so that rooms sharing a patch never push each
        // other off the broker.
        client_ = mosquitto_new(broker_.clientId.empty() ? nullptr : broker_.clientId.c_str(), true,
                                this);
        if (client_ == nullptr) {
            error = where + ": cannot make an MQTT client: " + mosquitto_strerror(MOSQ_ERR_NOMEM);
            return false;
        }
        mosquitto_connect_callback_set(client_, &MqttLink::onConnect);
        if (messages_) {
            mosquitto_message_callback_set(client_, &MqttLink::onMessage);
        }
    }
    std::string password = broker_.password;
    if (!broker_.passwordFile.empty()) {
        std::uint64_t size = 0;
        std::string reason;
        if (!readRegularFile(broker_.passwordFile, kMaxPasswordFileBytes, password, size, reason) ||
            size > kMaxPasswordFileBytes) {
            error = name_ + ": field \"password-file\": " + quoted(broker_.passwordFile) + ": " +
                    (reason.empty() ? "holds more than one line" : escaped(reason));
            return false;
        }
        password = password.substr(0, password.find_first_of("\r\n"));
    }
    if (!broker_.user.empty()) {
        mosquitto_username_pw_set(
            client_, broker_.user.c_str(),
            broker_.password.empty() && broker_.passwordFile.empty() ? nullptr : password.c_str());
    }
    if (broker_.tls) {
        int code = MOSQ_ERR_SUCCESS;
        if (broker_.caFile.empty()) {
            code = mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            code = mosquitto_tls_set(client_, broker_.caFile.c_str(), nullptr, nullptr, nullptr,
                                     nullptr);
        }
        // Verification on: the broker's certificate must chain to the authority and name it.
        if (code == MOSQ_ERR_SUCCESS) {
            code = mosquitto_tls_opts_set(client_, 1, nullptr, nullptr);
        }
        if (code == MOSQ_ERR_SUCCESS) {
            code = mosquitto_tls_insecure_set(client_, false);
        }
        if (code != MOSQ_ERR_SUCCESS) {
            error = name_ + ": field \"ca-file\": cannot use " + quoted(broker_.caFile) + ": " +
                    mosquitto_strerror(code);
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread(&MqttLink::run, this);
    return true;
}

void MqttLink::post(std::size_t device, const std::string& payload) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device < slots_.size() && slots_[device].pending != payload) {
        slots_[device].pending = payload;
    }
}

void MqttLink::subscribe(std::string filter, MessageSink sink) {
    filter_ = std::move(filter);
    messages_ = std::move(sink);
}

void MqttLink::onMessage(struct mosquitto*, void* self, const struct mosquitto_message* message) {
    auto& link = *static_cast<MqttLink*>(self);
    link.messages_(message->topic,
                   std::string(static_cast<const char*>(message->payload),
                               static_cast<std::size_t>(std::max(message->payloadlen, 0))));
}

void MqttLink::flush() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        flush_ = true;
    }
    wake_.notify_all();
}

void MqttLink::report(const std::string& message) {
    if (problems_) {
        problems_(message);
    }
}

void MqttLink::onConnect(struct mosquitto* client, void* self, int code) {
    auto& link = *static_cast<MqttLink*>(self);
    link.attempting_ = false;
    if (code != 0) {
        link.connected_ = false;
        const std::string reason = mosquitto_connack_string(code);
        // A refusal stays until someone mends the patch or the broker: said once, retried slowly.
        link.retryDelay_ = kLastRetrySeconds;
        if (!link.outageReported_) {
            link.outageReported_ = true;
            link.report(link.name_ + ": broker " + quoted(link.broker_.url) +
                        " refused the connection: " + reason +
                        (code == 4 || code == 5 ? " (check \"user\" and \"password\")" : "") +
                        "; the rest of the room plays on");
        }
        mosquitto_disconnect(client);
        return;
    }
    link.connected_ = true;
    link.everConnected_ = true;
    link.outageReported_ = false;
    link.retryDelay_ = kFirstRetrySeconds;
    if (link.messages_) {
        mosquitto_subscribe(client, nullptr, link.filter_.c_str(), link.broker_.qos);
    }
    for (const Announcement& announcement : link.announcements_) {
        mosquitto_publish(client, nullptr, announcement.topic.c_str(),
                          static_cast<int>(announcement.payload.size()),
                          announcement.payload.data(), link.broker_.qos, true);
    }
    // Whatever the devices missed while away: every current state goes out again.
    for (Slot& slot : link.slots_) {
        slot.hasDelivered = false;
    }
}

void MqttLink::connect(double now) {
    const int code = everConnected_ || attempted_
                         ? mosquitto_reconnect_async(client_)
                         : mosquitto_connect_async(client_, broker_.host.c_str(), broker_.port,
                                                   kKeepAliveSeconds);
    attempted_ = true;
    if (code == MOSQ_ERR_SUCCESS) {
        attempting_ = true;
        return;
    }
    lost(mosquitto_strerror(code), now);
}

void MqttLink::lost(const std::string& reason, double now) {
    const bool wasConnected = connected_;
    connected_ = false;
    attempting_ = false;
    nextAttempt_ = now + retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2.0, kLastRetrySeconds);
    if (outageReported_) {
        return;
    }
    outageReported_ = true;
    report(name_ + ": broker " + quoted(broker_.url) +
           (wasConnected ? " went away (" : " cannot be reached (") + escaped(reason) +
           "); the rest of the room plays on and the link reconnects");
}

bool MqttLink::pendingWork() {
    for (const Slot& slot : slots_) {
        if (!slot.pending.empty() && (!slot.hasDelivered || slot.pending != slot.delivered)) {
            return true;
        }
    }
    return false;
}

void MqttLink::publishDue(double now, bool all) {
    std::vector<std::pair<std::size_t, std::string>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const Slot& slot = slots_[i];
            const bool changed =
                !slot.pending.empty() && (!slot.hasDelivered || slot.pending != slot.delivered);
            if (changed && (all || now - slot.lastSent >= 1.0 / devices_[i].maxRateHz)) {
                due.emplace_back(i, slot.pending);
            }
        }
        if (due.empty()) {
            flush_ = false;
        }
    }
    for (const auto& [index, payload] : due) {
        const int code = mosquitto_publish(client_, nullptr, devices_[index].topic.c_str(),
                                           static_cast<int>(payload.size()), payload.data(),
                                           broker_.qos, broker_.retain);
        if (code != MOSQ_ERR_SUCCESS) {
            lost(mosquitto_strerror(code), now);
            return;
        }
        Slot& slot = slots_[index];
        slot.delivered = payload;
        slot.hasDelivered = true;
        slot.lastSent = now;
    }
}

void MqttLink::run() {
    double stopDeadline = 0.0;
    bool stopSeen = false;
    nextAttempt_ = FrameLoop::now();
    while (true) {
        const double now = FrameLoop::now();
        bool all = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                if (!stopSeen) {
                    stopSeen = true;
                    stopDeadline = now + kFlushSeconds;
                }
                if (!connected_ || now >= stopDeadline || !pendingWork()) {
                    break;
                }
                all = true;
            } else {
                all = flush_;
            }
        }
        if (!connected_ && !attempting_ && now >= nextAttempt_) {
            connect(now);
        }
        if (connected_ || attempting_) {
            const int code = mosquitto_loop(client_, loopStepMs_, 1);
            if (code != MOSQ_ERR_SUCCESS) {
                lost(mosquitto_strerror(code), now);
            }
        } else {
            std::unique_lock<std::mutex> lock(mutex_);
            const double wait = std::clamp(nextAttempt_ - now, 0.0, 0.05);
            wake_.wait_for(lock, std::chrono::duration<double>(wait), [this] { return stopping_; });
        }
        if (connected_) {
            publishDue(FrameLoop::now(), all);
        }
    }
    if (connected_) {
        mosquitto_disconnect(client_);
        mosquitto_loop(client_, loopStepMs_, 1);
    }
}

}  // namespace room
