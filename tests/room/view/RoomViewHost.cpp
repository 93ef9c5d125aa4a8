// A room with its view for the browser test: the patch and an SEM description played by the
// room engine in this process, the view on a free loopback port, and commands on standard input
// so that the test sets the media time and reads the engine's own frame:
//   tick T       one host tick at media time T
//   play T       ticks from T on, ten a second along the wall clock (as `immersa play`)
//   pause        no more ticks: the media time holds
//   frame        prints the frame the outputs get now, as the view's JSON, on one line
//   quit
// It prints "view URL" once the view serves.
#include "FrameLoop.h"
#include "PatchReader.h"
#include "Room.h"
#include "RoomOutputs.h"
#include "view/ViewJson.h"
#include "view/ViewOutput.h"

#include <immersa/Inspection.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: room_view_host PATCH DESCRIPTION\n";
        return 2;
    }
    room::Patch patch;
    std::string error;
    if (!room::readPatchFile(argv[1], patch, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    patch.view.enabled = true;
    patch.view.host = "127.0.0.1";
    patch.view.port = 0;  // a free one: tests never collide on a port

    const immersa::InspectedDescription description = immersa::inspectSemFile(argv[2]);
    std::vector<EffectEntry> entries;
    for (const immersa::InspectedEffect& inspected : description.effects) {
        EffectEntry entry;
        entry.kind = inspected.kind;
        entry.time = inspected.time;
        entry.attributes = inspected.attributes;
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const EffectEntry& a, const EffectEntry& b) { return a.time < b.time; });
    std::vector<EffectEntry*> effects;
    for (EffectEntry& entry : entries) {
        effects.push_back(&entry);
    }

    std::mutex roomMutex;
    room::Room room(patch);
    std::set<std::string> problems;
    room::RoomTimelines timelines = room::buildTimelines(room.patch(), effects, problems);
    timelines.description = "storm scene";
    room.setTimelines(std::move(timelines));

    auto outputs = room::makeRoomOutputs(
        room.patch(), argv[1], [](const std::string& message) { std::cerr << message << "\n"; });
    room::ViewOutput* view = nullptr;
    for (const auto& output : outputs) {
        view = view != nullptr ? view : dynamic_cast<room::ViewOutput*>(output.get());
    }
    room::FrameLoop loop(std::move(outputs), [&](double now, room::Frame& frame) {
        std::lock_guard<std::mutex> lock(roomMutex);
        room.frame(now, frame);
    });
    if (view == nullptr || !loop.start(error) || view->port() == 0) {
        std::cerr << "the view did not start " << error << "\n";
        return 1;
    }
    std::cout << "view " << view->address() << std::endl;

    // The ticker: ticks ten times a second from the media time play gave, until pause or quit.
    std::mutex tickMutex;
    std::condition_variable tickWake;
    bool ticking = false;
    bool quitting = false;
    double playFrom = 0.0;
    double playStarted = 0.0;
    std::thread ticker([&] {
        std::unique_lock<std::mutex> lock(tickMutex);
        while (!quitting) {
            if (ticking) {
                const double now = room::FrameLoop::now();
                const double media = playFrom + std::floor((now - playStarted) * 10.0) / 10.0;
                {
                    std::lock_guard<std::mutex> roomLock(roomMutex);
                    room.tick(media, now);
                }
            }
            tickWake.wait_for(lock, std::chrono::milliseconds(ticking ? 20 : 200));
        }
    });

    std::string command;
    double value = 0.0;
    while (std::cin >> command) {
        if (command == "tick" && std::cin >> value) {
            std::lock_guard<std::mutex> lock(tickMutex);
            ticking = false;
            std::lock_guard<std::mutex> roomLock(roomMutex);
            room.tick(value, room::FrameLoop::now());
        } else if (command == "play" && std::cin >> value) {
            std::lock_guard<std::mutex> lock(tickMutex);
            ticking = true;
            playFrom = value;
            playStarted = room::FrameLoop::now();
        } else if (command == "pause") {
            std::lock_guard<std::mutex> lock(tickMutex);
            ticking = false;
        } else if (command == "frame") {
            room::Frame frame;
            {
                std::lock_guard<std::mutex> roomLock(roomMutex);
                room.frame(room::FrameLoop::now(), frame);
            }
            std::cout << room::frameJson(room.patch(), frame) << std::endl;
        } else if (command == "quit") {
            break;
        } else {
            std::cerr << "unknown command " << command << "\n";
        }
    }
    {
        std::lock_guard<std::mutex> lock(tickMutex);
        quitting = true;
    }
    tickWake.notify_all();
    ticker.join();
    loop.stop();
    return 0;
}
