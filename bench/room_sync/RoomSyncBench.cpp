// The skew between rooms on several machines, all on loopback: a real mpv played for 60 s,
// followed by `immersa follow --publish` with its own room, and two `immersa room play
// --subscribe` rooms. For every packet a room sends, the media time it shows (to 5 ms, from the
// rig's staggered fades) against the follower's room at the same instant (interpolated between
// its packets); prints the median and the worst skew. A measuring program, not a Google
// Benchmark loop: the run is real time.
#include "RoomSyncRig.h"

#include "FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using immersa::test::E131Capture;
using immersa::test::shownTime;

// The follower's shown media time at instant at, linear between its two packets around it; NaN
// when either is unreadable or they are more than 50 ms apart. steps tells whether its engine
// took a new tick between them: the time then moved by more than the elapsed time (the library
// hands drivers tenths, so the engine's time steps when a new tenth arrives), and where the step
// lay between the two packets is not known.
double followerAt(const std::vector<E131Capture::Packet>& follower, double at, bool& steps) {
    const auto after = std::lower_bound(
        follower.begin(), follower.end(), at,
        [](const E131Capture::Packet& packet, double time) { return packet.at < time; });
    if (after == follower.begin() || after == follower.end()) {
        return std::nan("");
    }
    const auto before = after - 1;
    const double from = shownTime(before->slots);
    const double to = shownTime(after->slots);
    if (std::isnan(from) || std::isnan(to) || after->at - before->at > 0.05) {
        return std::nan("");
    }
    steps = std::fabs((to - from) - (after->at - before->at)) > 0.005;
    return from + (to - from) * (at - before->at) / (after->at - before->at);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    immersa::test::RoomSyncRig rig(seconds + 5.0, 2);
    rig.mpv().command(immersa::tool::Json::array({"set_property", "pause", false}));
    const double start = room::FrameLoop::now() + 1.0;  // the first second settles
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::vector<E131Capture::Packet> follower = rig.captures()[0]->since(start);
    std::vector<double> all;
    std::vector<double> between;  // away from the follower's steps
    for (std::size_t i = 1; i < rig.captures().size(); ++i) {
        for (const E131Capture::Packet& packet : rig.captures()[i]->since(start)) {
            const double shown = shownTime(packet.slots);
            bool steps = false;
            const double reference = followerAt(follower, packet.at, steps);
            if (!std::isnan(shown) && !std::isnan(reference)) {
                all.push_back(std::fabs(shown - reference));
                if (!steps) {
                    between.push_back(all.back());
                }
            }
        }
    }
    if (all.empty() || between.empty()) {
        std::fprintf(stderr, "no readable packets\n");
        return 1;
    }
    std::printf(
        "room_sync: %.0f s of play, 2 rooms against the follower's room (each reading to "
        "+-2.5 ms)\n",
        seconds - 1.0);
    for (auto* skews : {&all, &between}) {
        std::sort(skews->begin(), skews->end());
        std::printf(
            "%-28s %5zu packets: skew median %.1f ms, 99th percentile %.1f ms, worst "
            "%.1f ms\n",
            skews == &all ? "every packet" : "away from the follower's steps", skews->size(),
            1000.0 * (*skews)[skews->size() / 2], 1000.0 * (*skews)[skews->size() * 99 / 100],
            1000.0 * skews->back());
    }
    return 0;
}
