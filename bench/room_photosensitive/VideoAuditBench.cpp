// The flash audit of a film against its floor, side by side in one run: ffmpeg decoding a
// generated 1080p film of 10 minutes to null at the audit's reduced size (160x90), and
// `immersa analyze --flashes --video` on the same film (decoding plus the audit). The film is
// made once and kept beside the program; IMMERSA_BENCH_FILM_SECONDS makes it shorter.
//   build/bench/room_photosensitive/video_audit_bench
#include "platform/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int filmSeconds() {
    const char* text = std::getenv("IMMERSA_BENCH_FILM_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 600;
}

// Runs argv to its end, its output discarded; the exit status, or -1.
int run(const std::vector<std::string>& argv) {
    using namespace immersa::tool::platform;
    bool notFound = false;
    std::string problem;
    auto process =
        ChildProcess::start(argv, ChildStream::Discard, ChildStream::Inherit, notFound, problem);
    if (process == nullptr) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0].c_str(), problem.c_str());
        return -1;
    }
    int status = -1;
    while (!process->waitForExit(1000, status)) {
    }
    return status;
}

// A 1080p test picture at 25 fps whose every minute holds five seconds of white strobing (from
// 10 s to 15 s), so that the audit has windows to report.
const std::string& film() {
    static const std::string path = [] {
        const int seconds = filmSeconds();
        const std::string name =
            std::string(IMMERSA_BENCH_DIR) + "/film-1080p-" + std::to_string(seconds) + "s.mkv";
        if (!std::filesystem::exists(name)) {
            const std::string strobe = "between(mod(t\\,60)\\,10\\,15)*lt(mod(n\\,6)\\,3)";
            const int status =
                run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc2=size=1920x1080:rate=25:duration=" + std::to_string(seconds) +
                         ",drawbox=t=fill:color=white:enable='" + strobe + "'",
                     "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "-threads",
                     "6", name + ".part.mkv"});
            if (status != 0) {
                std::fprintf(stderr, "ffmpeg could not make the film\n");
                std::exit(1);
            }
            std::filesystem::rename(name + ".part.mkv", name);
        }
        return name;
    }();
    return path;
}

double ffmpegSeconds = 0.0;
double auditSeconds = 0.0;

void timeRuns(benchmark::State& state, const std::vector<std::string>& argv, int wantedStatus,
              double& mean) {
    double total = 0.0;
    long runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const int status = run(argv);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (status != wantedStatus) {
            state.SkipWithError("unexpected exit status");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    mean = runs > 0 ? total / runs : 0.0;
    state.counters["film_seconds"] = filmSeconds();
    state.counters["times_real_time"] = mean > 0.0 ? filmSeconds() / mean : 0.0;
}

// The decoder's own command line with a null output: decoding and scaling, nothing else.
void ffmpegToNull(benchmark::State& state) {
    timeRuns(state,
             {"ffmpeg", "-nostdin", "-v", "error", "-i", film(), "-an", "-sn", "-vf",
              "scale=160:90:flags=area", "-vsync", "passthrough", "-f", "null", "-"},
             0, ffmpegSeconds);
}

void flashAudit(benchmark::State& state) {
    // The film strobes: the audit exits 1.
    timeRuns(state, {IMMERSA_TOOL_PATH, "analyze", "--flashes", "--video", film()}, 1,
             auditSeconds);
}

}  // namespace

BENCHMARK(ffmpegToNull)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(flashAudit)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    film();
    benchmark::RunSpecifiedBenchmarks();
    if (ffmpegSeconds > 0.0 && auditSeconds > 0.0) {
        std::printf("audit / ffmpeg to null: %.3f\n", auditSeconds / ffmpegSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
