// The subscribed room: the MQTT link's thread only queues what arrives; the command's thread
// reads the queue, loads descriptions and ticks the room with the show's clock; the frame thread
// renders it. The room is shared by those two under roomMutex.
#include "commands/RoomPlayCommand.h"

#include "FrameLoop.h"
#include "PatchReader.h"
#include "Room.h"
#include "RoomOutputs.h"
#include "commands/CommandLine.h"
#include "mqtt/MqttLink.h"
#include "platform/StopSignals.h"
#include "show/ShowClock.h"
#include "show/ShowPublisher.h"
#include "text/TerminalText.h"

#include <immersa/Inspection.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>

namespace immersa::tool {

const char* const kRoomPlayUsage =
    "usage: immersa room play --subscribe mqtt://BROKER[:PORT]/TOPIC PATCH\n"
    "  Plays the show that `immersa follow --publish` publishes under TOPIC on the room of\n"
    "  PATCH (its outputs and lead times): it loads the show's description, follows its media\n"
    "  time, pauses, seeks, speed and end, and starts from the current position when it joins\n"
    "  late or reconnects. Stops on Ctrl-C, SIGHUP, SIGQUIT or SIGTERM; the room is left dark.\n";

namespace {

// How long the command waits for the queue before it looks at the stop request again.
constexpr int kWaitMs = 20;

struct Arrival {
    std::string topic;
    std::string payload;
    double at = 0.0;
};

// The queue between the link's thread and the command's.
class Inbox {
  public:
    void push(Arrival arrival) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            arrivals_.push_back(std::move(arrival));
        }
        arrived_.notify_one();
    }
    std::vector<Arrival> take(int waitMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, std::chrono::milliseconds(waitMs),
                          [this] { return !arrivals_.empty(); });
        std::vector<Arrival> taken;
        taken.swap(arrivals_);
        return taken;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Arrival> arrivals_;
};

// The show's description as the readers give it; an empty list when none could be read (the
// readers have said why).
InspectedDescription loadDescription(const ShowDescription& description) {
    if (!description.url.empty()) {
        return inspectSemDownload(description.url, description.name, description.listMode);
    }
    if (description.content.empty()) {
        return inspectSemFile(description.path);
    }
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path folder = fs::temp_directory_path(failed);
    const fs::path file =
        folder / ("immersa-show-" + std::to_string(std::random_device{}()) + ".sem.xml");
    {
        std::ofstream written(file, std::ios::binary);
        written << description.content;
        if (!written) {
            return {};
        }
    }
    InspectedDescription read = inspectSemFile(file.string());
    fs::remove(file, failed);
    return read;
}

room::RoomTimelines timelinesOf(const room::Patch& patch, const InspectedDescription& read,
                                std::ostream& err) {
    std::vector<EffectEntry> entries(read.effects.size());
    std::vector<EffectEntry*> pointers;
    for (std::size_t i = 0; i < read.effects.size(); ++i) {
        entries[i].kind = read.effects[i].kind;
        entries[i].time = read.effects[i].time;
        for (const auto& [name, value] : read.effects[i].attributes) {
            entries[i].setAttribute(name, value);
        }
        pointers.push_back(&entries[i]);
    }
    std::set<std::string> problems;
    room::RoomTimelines timelines = room::buildTimelines(patch, pointers, problems);
    for (const std::string& problem : problems) {
        writeLine(err, "immersa room play: " + terminalText(problem) + "\n");
    }
    return timelines;
}

}  // namespace

int runRoomPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const platform::StopSignals stops;
    Arguments parsed;
    std::string problem = parseArguments(args, {{"--subscribe", true}}, parsed);
    if (problem.empty() && !parsed.has("--subscribe")) {
        problem = "--subscribe mqtt://BROKER/TOPIC is needed (the show to follow)";
    }
    if (problem.empty() && parsed.positional.size() != 1) {
        problem = parsed.positional.empty() ? "no PATCH given" : "more than one PATCH given";
    }
    if (!problem.empty()) {
        err << "immersa room play: " << problem << "\n" << kRoomPlayUsage;
        return kExitUsage;
    }
    const std::string url = parsed.options.at("--subscribe");
    const std::string& patchPath = parsed.positional[0];
    ShowAddress address;
    room::Patch patch;
    room::MqttBroker broker;
    if (!readShowAddress(url, address, problem) ||
        !room::readBrokerAddress(address.broker, broker, problem) ||
        !room::readPatchFile(patchPath, patch, problem)) {
        writeLine(err, "immersa room play: " + terminalText(problem) + "\n");
        return kExitCannotPlayRoom;
    }
    const auto say = [&err](const std::string& message) {
        writeLine(err, "immersa room play: " + terminalText(message) + "\n");
    };

    std::mutex roomMutex;
    room::Room room(std::move(patch));
    room::FrameLoop frames(room::makeRoomOutputs(room.patch(), patchPath, say),
                           [&](double now, room::Frame& frame) {
                               std::lock_guard<std::mutex> lock(roomMutex);
                               room.frame(now, frame);
                           });
    Inbox inbox;
    room::MqttLink link(broker, "--subscribe", {}, {}, say);
    link.subscribe(address.topic + "/#",
                   [&inbox](const std::string& topic, const std::string& payload) {
                       inbox.push({topic, payload, room::FrameLoop::now()});
                   });
    if (!link.start(problem)) {
        say(problem);
        return kExitCannotPlayRoom;
    }
    writeLine(out, "Following the show at " + terminalText(url) + " with " +
                       terminalText(patchPath) + "\n");

    ShowClock clock;
    std::string lastDescription;
    while (!stops.requested()) {
        for (const Arrival& arrival : inbox.take(kWaitMs)) {
            if (arrival.topic == descriptionTopic(address.topic)) {
                ShowDescription description;
                if (arrival.payload == lastDescription) {
                    continue;
                }
                lastDescription = arrival.payload;
                if (!readDescriptionPayload(arrival.payload, description, problem)) {
                    say(problem);
                    continue;
                }
                const InspectedDescription read = loadDescription(description);
                room::RoomTimelines timelines = timelinesOf(room.patch(), read, err);
                {
                    std::lock_guard<std::mutex> lock(roomMutex);
                    room.setTimelines(std::move(timelines));
                }
                writeLine(out, "Playing the show's description: " +
                                   std::to_string(read.effects.size()) + " effects\n");
            } else if (arrival.topic == clockTopic(address.topic)) {
                ShowClockMessage message;
                if (!readClockPayload(arrival.payload, message, problem)) {
                    say(problem);
                    continue;
                }
                const double at = clock.receive(message, arrival.at);
                if (!message.on) {
                    if (frames.running()) {
                        frames.stop();  // the show ended or was switched off: zeros, the end
                        std::lock_guard<std::mutex> lock(roomMutex);
                        room.outputStopped(room::FrameLoop::now());
                    }
                    continue;
                }
                {
                    std::lock_guard<std::mutex> lock(roomMutex);
                    room.tick(dispatchTime(message.time), at);
                }
                if (!frames.running() && !frames.start(problem)) {
                    say(problem + "; the room sends nothing");
                    return kExitCannotPlayRoom;
                }
            }
        }
    }
    frames.stop();
    writeLine(out, "Stopped\n");
    return kExitSuccess;
}

}  // namespace immersa::tool
