// One connection to an MQTT broker (libmosquitto), on a network thread of its own: it connects,
// reconnects with back-off when the broker goes away, and publishes each device's latest payload
// when it changed, at most at the device's rate. The frame thread only posts payloads, under the
// link's lock, and never waits for the broker.
#ifndef ROOM_MQTTLINK_H
#define ROOM_MQTTLINK_H

#include "Patch.h"
#include "RoomOutput.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace room {

class MqttLink {
  public:
    struct Device {
        std::string topic;
        double maxRateHz = 5.0;
    };
    // Retained messages sent on every connection before any device's payload (Home Assistant's
    // discovery).
    struct Announcement {
        std::string topic;
        std::string payload;
    };

    // name says which output this is in messages ("output \"ha\"").
    MqttLink(MqttBroker broker, std::string name, std::vector<Device> devices,
             std::vector<Announcement> announcements, ProblemSink problems);
    // Delivers what is pending for at most kFlushSeconds when connected, then disconnects and
    // ends the thread. A connection attempt in progress is abandoned; only a host name being
    // looked up holds the thread, for at most the resolver's time-out.
    ~MqttLink();
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;

    // Sets the link up (credentials, TLS) and starts the thread, which connects at once. False
    // with the reason when the settings cannot be used (a password file not read, a CA file
    // refused); nothing is sent then.
    bool start(std::string& error);

    // The device's newest payload; the thread sends it when it differs from the last one sent.
    void post(std::size_t device, const std::string& payload);
    // Called on the link's thread with every message on topics matching filter, subscribed on
    // every connection. Set before start.
    using MessageSink = std::function<void(const std::string& topic, const std::string& payload)>;
    void subscribe(std::string filter, MessageSink sink);

    // The longest a step of the network loop waits on the socket, so how late a posted payload
    // may go out: 5 ms by default, less for a link whose lateness shows (a show's clock). Set
    // before start.
    void setLoopStep(int milliseconds) { loopStepMs_ = milliseconds; }

    // Everything posted goes out as soon as the broker takes it, whatever the rates (the end of
    // a run: the last state always arrives).
    void flush();

    // The seconds the destructor waits for pending payloads.
    static constexpr double kFlushSeconds = 1.0;
    // Reconnection back-off: from the first to the last, doubling.
    static constexpr double kFirstRetrySeconds = 0.25;
    static constexpr double kLastRetrySeconds = 8.0;

  private:
    struct Slot {
        std::string pending;        // under mutex_
        std::string delivered;      // the thread's own
        bool hasDelivered = false;  // the thread's own
        double lastSent = -1e9;     // the thread's own
    };

    void run();
    void connect(double now);
    void lost(const std::string& reason, double now);
    void publishDue(double now, bool all);
    bool pendingWork();
    void report(const std::string& message);

    static void onConnect(struct mosquitto* client, void* self, int code);
    static void onMessage(struct mosquitto* client, void* self,
                          const struct mosquitto_message* message);

    MqttBroker broker_;
    std::string name_;
    std::vector<Device> devices_;
    std::vector<Announcement> announcements_;
    ProblemSink problems_;
    int loopStepMs_ = 5;
    std::string filter_;
    MessageSink messages_;
    struct mosquitto* client_ = nullptr;  // the thread's once started

    // The thread's own connection state.
    bool connected_ = false;
    bool attempting_ = false;
    bool attempted_ = false;  // the broker's address is set: later attempts reconnect
    bool everConnected_ = false;
    bool outageReported_ = false;
    std::string lastReport_;
    double retryDelay_ = kFirstRetrySeconds;
    double nextAttempt_ = 0.0;

    std::mutex mutex_;  // guards the slots' pending payloads, flush_ and stopping_
    std::condition_variable wake_;
    std::vector<Slot> slots_;
    bool flush_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace room

#endif
