// The soak: hours of a player's life compressed into minutes, to show that memory stays flat.
// Over and over: facades are created and destroyed (the last one each time, so the plug-ins are
// unloaded and loaded again), descriptions are loaded from disk, from a local web server directly
// and from its folder listing, and from a pre-loader file, one facade is assigned from another,
// and playback runs at 100 ticks per second while threaded automatic colour is offered frames
// faster than it can take them; meanwhile two more facades, each on a thread of its own, load
// and play beside the first one (one of them with direct automatic colour). Every few seconds, and
// at the end, it prints the process's resident memory on standard error (standard output carries
// the library's and drivers' lines).
//
// usage: immersa_soak [SECONDS [REPORT_EVERY_SECONDS]]   (defaults 600 and 5)
#include "FolderServer.h"

#include "platform/ProcessMemory.h"

#include <immersa/Immersa.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kExamples = IMMERSA_EXAMPLES_DIR;
constexpr unsigned int kFrameWidth = 320;
constexpr unsigned int kFrameHeight = 180;
constexpr auto kTick = std::chrono::milliseconds(10);  // 100 ticks per second
constexpr int kFramesPerTick = 3;                      // more than a busy controller takes

struct Totals {
    long cycles = 0;
    long ticks = 0;
    long framesOffered = 0;
    long framesTaken = 0;
    long failedLoads = 0;

    void add(const Totals& other) {
        ticks += other.ticks;
        framesOffered += other.framesOffered;
        framesTaken += other.framesTaken;
        failedLoads += other.failedLoads;
    }
};

class Reporter {
  public:
    Reporter(Clock::time_point start, std::chrono::seconds every) : start_(start), every_(every) {
        next_ = start + every;
    }

    // Prints a line when the next report is due; the first report after a fifth of the run (at
    // least 30 s) is the warm-up figure the end is compared with.
    void maybeReport(const Totals& totals, Clock::time_point end) {
        const Clock::time_point now = Clock::now();
        if (now < next_) {
            return;
        }
        next_ += every_;
        const std::uint64_t resident = report("", totals);
        const auto warmUpAt =
            start_ + std::max<Clock::duration>(std::chrono::seconds(30), (end - start_) / 5);
        if (warmUpResident_ == 0 && now >= warmUpAt) {
            warmUpResident_ = resident;
            warmUpSecond_ = secondsSinceStart();
        }
    }

    void finish(const Totals& totals) {
        const std::uint64_t resident = report("end ", totals);
        if (warmUpResident_ == 0) {
            std::fprintf(stderr, "soak: the run was too short for a warm-up figure\n");
            return;
        }
        const double change =
            100.0 * (static_cast<double>(resident) - static_cast<double>(warmUpResident_)) /
            static_cast<double>(warmUpResident_);
        std::fprintf(stderr,
                     "soak: resident at warm-up (%.0f s) %.1f MiB, at the end %.1f MiB: %+.2f %%\n",
                     warmUpSecond_, mebibytes(warmUpResident_), mebibytes(resident), change);
    }

  private:
    static double mebibytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

    double secondsSinceStart() const {
        return std::chrono::duration<double>(Clock::now() - start_).count();
    }

    std::uint64_t report(const char* label, const Totals& totals) const {
        const std::uint64_t resident = immersa::platform::residentMemoryBytes();
        std::fprintf(stderr,
                     "soak: %s%6.0f s  resident %7.1f MiB  cycles %ld  ticks %ld  frames offered "
                     "%ld taken %ld  failed loads %ld\n",
                     label, secondsSinceStart(), mebibytes(resident), totals.cycles, totals.ticks,
                     totals.framesOffered, totals.framesTaken, totals.failedLoads);
        std::fflush(stderr);
        return resident;
    }

    Clock::time_point start_;
    std::chrono::seconds every_;
    Clock::time_point next_;
    std::uint64_t warmUpResident_ = 0;
    double warmUpSecond_ = 0;
};

// Plays for the given number of ticks along the wall clock, offering frames at every tick.
void playAlong(Immersa& facade, int ticks, std::vector<unsigned char>& frame, Totals& totals) {
    Clock::time_point next = Clock::now();
    for (int i = 0; i < ticks; ++i) {
        next += kTick;
        std::this_thread::sleep_until(next);
        facade.playEffectAtTimeRel(0.01);
        ++totals.ticks;
        for (int k = 0; k < kFramesPerTick; ++k) {
            frame[(static_cast<std::size_t>(totals.ticks) * 7 + k) % frame.size()] += 37;
            const int result = facade.lightFromPicture(frame.data(), 256);
            ++totals.framesOffered;
            totals.framesTaken += result == 5 || result == 1 ? 1 : 0;
        }
    }
}

void countLoad(int result, Totals& totals) {
    totals.failedLoads += result != 0 ? 1 : 0;
}

// A facade of its own on a thread of its own: loads a description from disk, plays it for a
// while, loads the other one; the totals and the frame are the thread's own.
void playerOnItsOwnThread(bool autoColor, Totals& totals) {
    std::vector<unsigned char> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 3, 60);
    Immersa player(false, false, autoColor, kFrameWidth, kFrameHeight);
    for (const char* name : {"/storm-scene.xml", "/sunset-autocolor.xml"}) {
        countLoad(player.loadSEMFromDisk((kExamples + name).c_str()), totals);
        playAlong(player, 50, frame, totals);
    }
}

// One round of a player's life; every facade is gone at its end.
void oneCycle(const FolderServer& server, std::vector<unsigned char>& frame, Totals& totals) {
    Immersa player(true, false, true, kFrameWidth, kFrameHeight);
    countLoad(player.loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), totals);
    {
        // Two more facades on two threads, loading and playing beside this one.
        Totals first;
        Totals second;
        std::thread plain(playerOnItsOwnThread, false, std::ref(first));
        std::thread colour(playerOnItsOwnThread, true, std::ref(second));
        playAlong(player, 100, frame, totals);
        plain.join();
        colour.join();
        totals.add(first);
        totals.add(second);
    }
    // the document asks for automatic colour: the controller comes back
    countLoad(player.loadSEMHTTP(server.origin().c_str(), "sunset-autocolor.xml", false), totals);
    playAlong(player, 100, frame, totals);
    {
        Immersa second(true, false, true, kFrameWidth, kFrameHeight);
        countLoad(second.loadSEMHTTP(server.origin().c_str(), "storm", true), totals);
        playAlong(second, 20, frame, totals);
        second = player;  // plays what player plays, sharing its controller
        playAlong(second, 20, frame, totals);
        countLoad(player.loadWithPreLoader((kExamples + "/campfire-colours.txt").c_str()), totals);
        playAlong(player, 20, frame, totals);
    }
    _pair errors{};
    player.getDeviceErrorMessages(errors);
    ++totals.cycles;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const int every = argc > 2 ? std::atoi(argv[2]) : 5;
    if (seconds <= 0 || every <= 0) {
        std::fprintf(stderr, "usage: immersa_soak [SECONDS [REPORT_EVERY_SECONDS]]\n");
        return 2;
    }
    // The build tree's installation folder, unless the caller names another one.
    setenv("IMMERSA", IMMERSA_SOAK_INSTALLATION_DIR, 0);
    try {
        const FolderServer server(IMMERSA_SOAK_SERVER_SCRIPT, kExamples);
        std::vector<unsigned char> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 3,
                                         90);
        Totals totals;
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + std::chrono::seconds(seconds);
        Reporter reporter(start, std::chrono::seconds(every));
        while (Clock::now() < end) {
            oneCycle(server, frame, totals);
            reporter.maybeReport(totals, end);
        }
        reporter.finish(totals);
        return totals.failedLoads == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soak: %s\n", error.what());
        return 1;
    }
}
