// The smallest host: create a facade, load a description, report the media time along the clock
// ten times a second (as a player reports its position), and print what the drivers complain of.
#include <immersa/Immersa.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const double speed = argc > 2 ? std::atof(argv[2]) : 1.0;
    if (argc < 2 || argc > 3 || !(speed > 0.0 && speed < 1e6)) {
        std::fprintf(stderr, "usage: %s DESCRIPTION.xml [SPEED, above 0]\n", argv[0]);
        return 2;
    }
    // No automatic colour: this host has no video frames to give.
    Immersa facade(false, false, false, 0, 0);
    if (facade.getDeviceContextErrorMessage() != 0) {
        std::fprintf(stderr, "drivers not loaded (code %d): see plugins.csv\n",
                     facade.getDeviceContextErrorMessage());
    }
    if (facade.loadSEMFromDisk(argv[1]) != 0) {
        std::fprintf(stderr, "no effects could be read from %s\n", argv[1]);
        return 1;
    }
    const double end = facade.getEffectsEndTime();
    facade.setVideoLength(end);
    const auto start = std::chrono::steady_clock::now();
    for (long tenth = 0; tenth <= static_cast<long>(end * 10.0 + 0.5); ++tenth) {
        const double time = tenth / 10.0;
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::duration<double>(time / speed)));
        facade.playEffectAtTimeAbs(time);
        _pair errors{};
        facade.getDeviceErrorMessages(errors);
        for (int i = 0; i < errors.messageCount; ++i) {
            std::printf("device error at %.1f s: %s\n", time, errors.messages[i]);
        }
    }
    std::printf("played %s to %.1f s\n", argv[1], end);
    return 0;
}
