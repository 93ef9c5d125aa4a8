// A subscriber on a test's broker (libmosquitto, its own network thread): every message it
// receives, with the time it arrived, so that tests check what devices and rooms are sent.
#ifndef IMMERSA_TESTS_ROOM_MQTT_MQTTWATCHER_H
#define IMMERSA_TESTS_ROOM_MQTT_MQTTWATCHER_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace immersa::test {

class MqttWatcher {
  public:
    struct Message {
        std::string topic;
        std::string payload;
        bool retained = false;
        double at = 0.0;  // monotonic seconds (FrameLoop::now's clock)
    };

    // Connects to 127.0.0.1:port and subscribes to filter; returns once the broker confirmed the
    // subscription (throws when it does not within 5 s).
    explicit MqttWatcher(int port, const std::string& filter = "#", const std::string& user = "",
                         const std::string& password = "");
    ~MqttWatcher();
    MqttWatcher(const MqttWatcher&) = delete;
    MqttWatcher& operator=(const MqttWatcher&) = delete;

    std::vector<Message> messages() const;
    std::vector<Message> messagesOn(const std::string& topic) const;
    // The last payload on topic ("" when none).
    std::string last(const std::string& topic) const;
    // Waits at most timeoutMs for the last payload on topic to be payload; returns the last one.
    std::string waitFor(const std::string& topic, const std::string& payload,
                        int timeoutMs = 3000) const;

  private:
    static void onMessage(struct mosquitto*, void* self, const struct mosquitto_message* message);
    static void onSubscribe(struct mosquitto*, void* self, int, int, const int*);

    struct mosquitto* client_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Message> messages_;
    bool subscribed_ = false;
};

}  // namespace immersa::test

#endif
