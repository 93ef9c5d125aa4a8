// libmosquitto's own thread delivers the messages; the test's thread reads them under the lock.
#include "MqttWatcher.h"

#include "FrameLoop.h"

#include <mosquitto.h>

#include <chrono>
#include <stdexcept>

namespace immersa::test {

MqttWatcher::MqttWatcher(int port, const std::string& filter, const std::string& user,
                         const std::string& password) {
    mosquitto_lib_init();
    client_ = mosquitto_new(nullptr, true, this);
    if (client_ == nullptr) {
        throw std::runtime_error("cannot make an MQTT client");
    }
    if (!user.empty()) {
        mosquitto_username_pw_set(client_, user.c_str(), password.c_str());
    }
    mosquitto_message_callback_set(client_, &MqttWatcher::onMessage);
    mosquitto_subscribe_callback_set(client_, &MqttWatcher::onSubscribe);
    if (mosquitto_connect(client_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS ||
        mosquitto_subscribe(client_, nullptr, filter.c_str(), 0) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(client_) != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(client_);
        throw std::runtime_error("the watcher cannot reach the broker");
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(5), [this] { return subscribed_; })) {
        throw std::runtime_error("the broker did not confirm the subscription");
    }
}

MqttWatcher::~MqttWatcher() {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
}

void MqttWatcher::onMessage(struct mosquitto*, void* self,
                            const struct mosquitto_message* message) {
    auto& watcher = *static_cast<MqttWatcher*>(self);
    Message received;
    received.topic = message->topic;
    received.payload.assign(static_cast<const char*>(message->payload),
                            static_cast<std::size_t>(message->payloadlen));
    received.retained = message->retain;
    received.at = room::FrameLoop::now();
    {
        std::lock_guard<std::mutex> lock(watcher.mutex_);
        watcher.messages_.push_back(std::move(received));
    }
    watcher.changed_.notify_all();
}

void MqttWatcher::onSubscribe(struct mosquitto*, void* self, int, int, const int*) {
    auto& watcher = *static_cast<MqttWatcher*>(self);
    {
        std::lock_guard<std::mutex> lock(watcher.mutex_);
        watcher.subscribed_ = true;
    }
    watcher.changed_.notify_all();
}

std::vector<MqttWatcher::Message> MqttWatcher::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::vector<MqttWatcher::Message> MqttWatcher::messagesOn(const std::string& topic) const {
    std::vector<Message> on;
    for (Message& message : messages()) {
        if (message.topic == topic) {
            on.push_back(std::move(message));
        }
    }
    return on;
}

std::string MqttWatcher::last(const std::string& topic) const {
    const std::vector<Message> on = messagesOn(topic);
    return on.empty() ? "" : on.back().payload;
}

std::string MqttWatcher::waitFor(const std::string& topic, const std::string& payload,
                                 int timeoutMs) const {
    const auto lastOn = [&] {
        for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
            if (it->topic == topic) {
                return it->payload;
            }
        }
        return std::string();
    };
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return lastOn() == payload; });
    return lastOn();
}

}  // namespace immersa::test
