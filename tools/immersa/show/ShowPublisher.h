// `follow --publish mqtt://BROKER/TOPIC`: the follower's show sent to the broker for rooms on
// other machines. The follower's thread hands over each state; the MQTT link's thread publishes
// it (the latest only, retained), so that a slow or absent broker never holds the follower.
#ifndef IMMERSA_TOOLS_SHOWPUBLISHER_H
#define IMMERSA_TOOLS_SHOWPUBLISHER_H

#include "players/Follower.h"
#include "show/ShowMessages.h"

#include <functional>
#include <memory>
#include <string>

namespace room {
class MqttLink;
}

namespace immersa::tool {

// "mqtt://HOST[:PORT]/TOPIC" (or mqtts://) into the broker's address and the base topic. False
// with what is wrong.
struct ShowAddress {
    std::string broker;  // mqtt://HOST[:PORT]
    std::string topic;
};
bool readShowAddress(const std::string& url, ShowAddress& address, std::string& problem);

class ShowPublisher {
  public:
    ShowPublisher();
    // Delivers the last state (the end) for at most a second, then disconnects.
    ~ShowPublisher();
    ShowPublisher(const ShowPublisher&) = delete;
    ShowPublisher& operator=(const ShowPublisher&) = delete;

    // Connects (in the background) and publishes the description. problems hears of a broker
    // away or refusing, on the link's thread. False with the reason when the address is unusable.
    bool start(const ShowAddress& address, const ShowDescription& description,
               std::function<void(const std::string&)> problems, std::string& error);
    // On the follower's thread.
    void publish(const Follower::ShowState& state);

  private:
    std::unique_ptr<room::MqttLink> link_;
};

}  // namespace immersa::tool

#endif
