// How the follower fares against a player socket that floods it: a fake mpv (flood_mpv.py) sends
// a paused position and then small events as fast as the socket takes them, while the follower
// drives a facade with the build tree's drivers. Reports the bytes and events read per second,
// how often the time was handed on while the flood lasted (a follower that drains the socket
// before handling anything hands on nothing until the flood ends), and the peak resident memory.
//
// Run: IMMERSA=build/immersa build/bench/follow/follow_flood_bench [MEGABYTES]   (default 256)
#include "platform/ChildProcess.h"
#include "platform/LocalSocket.h"
#include "players/Follower.h"
#include "players/mpv/MpvClient.h"
#include "players/mpv/MpvPlayer.h"

#include <immersa/Immersa.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace platform = immersa::tool::platform;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The process's peak resident memory in MiB, from /proc/self/status (VmHWM).
long peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6) / 1024;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 256;
    platform::PrivateSocketPath socket;
    bool notFound = false;
    std::string problem;
    auto peer = platform::ChildProcess::start(
        {"python3", IMMERSA_FLOOD_PEER, socket.path(), std::to_string(megabytes)},
        platform::ChildStream::Inherit, platform::ChildStream::Inherit, notFound, problem);
    if (peer == nullptr) {
        std::fprintf(stderr, "cannot start the flooding peer: %s\n", problem.c_str());
        return 1;
    }
    std::unique_ptr<immersa::tool::MpvClient> client;
    for (int attempt = 0; attempt < 500 && client == nullptr; ++attempt) {
        client = immersa::tool::MpvClient::connect(socket.path(), 2000, problem);
        if (client == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (client == nullptr) {
        std::fprintf(stderr, "no peer: %s\n", problem.c_str());
        return 1;
    }
    Immersa facade(false, false, false, 160, 90);
    std::ostringstream out;
    std::ostringstream err;
    immersa::tool::MpvPlayer player(std::move(client));
    immersa::tool::Follower follower(facade, player, {}, out, err);
    long handOffs = 0;
    double firstHandOff = 0.0;
    follower.observeHandOffs([&](double, bool) {
        if (handOffs++ == 0) {
            firstHandOff = now();
        }
    });
    const std::atomic<bool> stop{false};
    const double start = now();
    follower.run(stop);  // until the peer has sent everything and closed
    const double seconds = now() - start;
    const double events = megabytes * double(1 << 20) / 70.0;  // the flood's line is 70 bytes
    std::printf("flood of %d MiB read in %.2f s: %.0f MiB/s, %.2f million events/s\n", megabytes,
                seconds, megabytes / seconds, events / seconds / 1e6);
    std::printf("time handed on %ld times, %.0f a second; the first after %.3f s\n", handOffs,
                handOffs / seconds, handOffs > 0 ? firstHandOff - start : -1.0);
    std::printf("peak resident memory %ld MiB\n", peakResidentMiB());
    return 0;
}
