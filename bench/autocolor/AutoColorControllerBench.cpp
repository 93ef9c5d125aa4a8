// Automatic colour as a host drives it through the facade, over a light driver that only counts
// frames:
// - threaded mode on a 3840 × 2160 frame: the frames per second the controller sustains while the
//   host offers frames as fast as it can (frames arriving while one is processed are dropped);
// - the host's cost of handing over one such frame (a lock and one copy) against a plain memcpy
//   of the same bytes: the ratio of the medians is what threaded mode costs the host;
// - direct mode: the whole of one frame, sampled and sent on the host's thread.
//   build/bench/autocolor/autocolor_controller_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (one command line)
#include "platform/DynamicLibrary.h"

#include <immersa/Immersa.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kRGBA = 512;

// An installation folder of our own, with the counting driver as its only plug-in, made the
// working directory; and the driver's frame count, read through a second load of its file. A
// facade of its own keeps the drivers loaded, so that the benchmarks' facades share them and the
// plug-in loader runs (and reports) only once.
class CountingInstallation {
  public:
    CountingInstallation() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("immersa-controller-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_ / "plugins");
        const std::filesystem::path plugin = folder_ / "plugins" / "countinglight.so";
        std::filesystem::copy_file(IMMERSA_COUNTING_LIGHT_PATH, plugin,
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(folder_ / "plugins.csv") << "countinglight.so;1;";
        std::filesystem::current_path(folder_);
        std::string reason;
        module_ = immersa::platform::DynamicLibrary::load(plugin.string(), reason);
        if (module_ != nullptr) {
            framesDone_ = reinterpret_cast<long (*)()>(module_->symbol("countingLightFramesDone"));
        }
        if (framesDone_ == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", plugin.c_str(), reason.c_str());
            std::exit(1);
        }
        keeper_ = std::make_unique<Immersa>(false, false, false, 0, 0);
    }
    ~CountingInstallation() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    long framesDone() const { return framesDone_(); }

  private:
    std::filesystem::path folder_;
    std::unique_ptr<immersa::platform::DynamicLibrary> module_;
    long (*framesDone_)() = nullptr;
    std::unique_ptr<Immersa> keeper_;  // goes before the module, which the drivers' code is in
};

const CountingInstallation& installation() {
    static const CountingInstallation once;
    return once;
}

std::vector<std::uint8_t> randomFrame(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
    std::mt19937 generator(7);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

std::vector<std::uint8_t>& uhdFrame() {
    static std::vector<std::uint8_t> bytes = randomFrame(3840, 2160);
    return bytes;
}

void waitForFrames(long count) {
    while (installation().framesDone() < count) {
        std::this_thread::yield();
    }
}

// Arguments: stepX, stepY. One iteration is one frame sent; the host offers frames without pause.
void BM_ThreadedFramesPerSecond(benchmark::State& state) {
    const CountingInstallation& counter = installation();
    std::vector<std::uint8_t>& frame = uhdFrame();
    Immersa facade(true, false, true, 3840, 2160);
    facade.setCACalculationRate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        const long sent = counter.framesDone();
        while (counter.framesDone() == sent) {
            facade.lightFromPicture(frame.data(), kRGBA);
        }
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreadedFramesPerSecond)
    ->ArgNames({"stepX", "stepY"})
    ->Args({10, 2})
    ->Args({0, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A player hands over a frame its decoder has just written. With the argument "decoded" 1 every
// timed copy below starts from a freshly written source, so that both benchmarks find it in the
// same state; with 0 the source stays as the last copy left it.
void decodeInto(std::vector<std::uint8_t>& frame, std::uint8_t shade) {
    std::memset(frame.data(), shade, frame.size());
    benchmark::ClobberMemory();
}

// Only accepted frames are timed, each offered once the previous one has been sent.
void BM_ThreadedHostCost(benchmark::State& state) {
    const CountingInstallation& counter = installation();
    std::vector<std::uint8_t>& frame = uhdFrame();
    Immersa facade(true, false, true, 3840, 2160);
    const bool decoded = state.range(0) != 0;
    std::uint8_t shade = 0;
    for (auto _ : state) {
        int result = 0;
        std::chrono::steady_clock::duration took{};
        do {
            if (decoded) {
                decodeInto(frame, ++shade);
            }
            const long sent = counter.framesDone();
            const auto start = std::chrono::steady_clock::now();
            result = facade.lightFromPicture(frame.data(), kRGBA);
            took = std::chrono::steady_clock::now() - start;
            if (result == 5) {
                waitForFrames(sent + 1);
                // the controller thread lets go of the frame just after sending it
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        } while (result != 5);
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_ThreadedHostCost)
    ->ArgName("decoded")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<std::uint8_t>& frame = uhdFrame();
    static std::vector<std::uint8_t> copy(frame.size(), 1);
    const bool decoded = state.range(0) != 0;
    std::uint8_t shade = 0;
    for (auto _ : state) {
        if (decoded) {
            decodeInto(frame, ++shade);
        }
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::ClobberMemory();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_FrameMemcpy)
    ->ArgName("decoded")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Arguments: width, height, stepX, stepY. One iteration is one lightFromPicture call.
void BM_DirectModePerFrame(benchmark::State& state) {
    installation();
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = static_cast<std::uint32_t>(state.range(1));
    std::vector<std::uint8_t> frame = randomFrame(width, height);
    Immersa facade(false, false, true, width, height);
    facade.setCACalculationRate(static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(facade.lightFromPicture(frame.data(), kRGBA));
    }
}
BENCHMARK(BM_DirectModePerFrame)
    ->ArgNames({"width", "height", "stepX", "stepY"})
    ->Args({1920, 1080, 10, 2})
    ->Args({1920, 1080, 0, 0})
    ->Args({3840, 2160, 10, 2})
    ->Args({3840, 2160, 0, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
