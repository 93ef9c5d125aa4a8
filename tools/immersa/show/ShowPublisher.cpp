// The show's two topics as the link's two "devices": every change goes out at the next step of
// the link's loop, the latest one when several came meanwhile.
#include "show/ShowPublisher.h"

#include "PatchReader.h"
#include "mqtt/MqttLink.h"

namespace immersa::tool {

namespace {

// Far above the follower's hand-offs (at most mpv's frame rate): no clock message is held back.
constexpr double kClockRateHz = 1000.0;
constexpr std::size_t kClockDevice = 0;
constexpr std::size_t kDescriptionDevice = 1;

}  // namespace

bool readShowAddress(const std::string& url, ShowAddress& address, std::string& problem) {
    const std::size_t schemeEnd = url.find("://");
    const std::size_t slash =
        schemeEnd == std::string::npos ? std::string::npos : url.find('/', schemeEnd + 3);
    ShowAddress read;
    read.broker = url.substr(0, slash);
    read.topic = slash == std::string::npos ? "" : url.substr(slash + 1);
    room::MqttBroker broker;
    if (!room::readBrokerAddress(read.broker, broker, problem)) {
        problem = url + ": " + problem + "/TOPIC";
        return false;
    }
    if (read.topic.empty() || read.topic.back() == '/' ||
        read.topic.find_first_of(std::string("+#\0", 3)) != std::string::npos) {
        problem = url +
                  ": needs a topic after the broker (mqtt://HOST[:PORT]/TOPIC), without "
                  "the wildcards + and #";
        return false;
    }
    address = read;
    return true;
}

ShowPublisher::ShowPublisher() = default;
ShowPublisher::~ShowPublisher() = default;

bool ShowPublisher::start(const ShowAddress& address, const ShowDescription& description,
                          std::function<void(const std::string&)> problems, std::string& error) {
    room::MqttBroker broker;
    if (!room::readBrokerAddress(address.broker, broker, error)) {
        return false;
    }
    broker.retain = true;  // a room that joins later starts from the last of each
    link_ = std::make_unique<room::MqttLink>(
        broker, "--publish",
        std::vector<room::MqttLink::Device>{{clockTopic(address.topic), kClockRateHz},
                                            {descriptionTopic(address.topic), kClockRateHz}},
        std::vector<room::MqttLink::Announcement>{}, std::move(problems));
    // A room shows a new time only once it arrived: the link looks for posts every millisecond.
    link_->setLoopStep(1);
    link_->post(kDescriptionDevice, descriptionPayload(description));
    return link_->start(error);
}

void ShowPublisher::publish(const Follower::ShowState& state) {
    ShowClockMessage message;
    message.sent = wallSeconds();
    message.time = state.effectTime;
    message.playing = state.advancing;
    message.speed = state.speed;
    message.jump = state.jump;
    message.on = state.devicesOn;
    link_->post(kClockDevice, clockPayload(message));
    if (!state.devicesOn) {
        link_->flush();
    }
}

}  // namespace immersa::tool
