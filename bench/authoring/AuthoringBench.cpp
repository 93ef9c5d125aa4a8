// The cost of `immersa author`'s analysis against plain decoding: ffmpeg makes a film (moving
// test picture at 1280x720, 25 fps, a tone with beats), then each benchmark runs once per
// iteration on it, side by side:
//   NullDecoding  both ffmpeg decodings of author (picture scaled to 128x72 RGB, sound to mono
//                 1000 Hz), at the same time, to ffmpeg's null output;
//   Analysis      the same decodings into the film analysis, and the suggestions worked out.
//   AnalysisOverNullDecoding  one of each in turns, its counter ratio their times' quotient.
// The ratio Analysis / NullDecoding is what the analysis adds to decoding.
#include "authoring/FilmAnalysis.h"
#include "authoring/FilmDecoding.h"
#include "platform/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace immersa::tool;

// The film, made once, removed at exit.
struct BenchFilm {
    std::string folder;
    std::string path;
    FilmStreams streams;

    BenchFilm() {
        folder = (std::filesystem::temp_directory_path() / "immersa-authoring-bench").string();
        std::filesystem::create_directories(folder);
        path = folder + "/film.mkv";
        const char* seconds = std::getenv("IMMERSA_BENCH_FILM_SECONDS");
        const std::string length = seconds != nullptr ? seconds : "60";
        const int made =
            runToEnd({"ffmpeg",
                      "-nostdin",
                      "-y",
                      "-v",
                      "error",
                      "-f",
                      "lavfi",
                      "-i",
                      "testsrc2=s=1280x720:r=25:d=" + length,
                      "-f",
                      "lavfi",
                      "-i",
                      "aevalsrc='0.6*sin(2*PI*55*t)*lt(mod(t,0.5),0.15)':s=48000:d=" + length,
                      "-c:v",
                      "libx264",
                      "-preset",
                      "veryfast",
                      "-c:a",
                      "aac",
                      path});
        std::string problem;
        if (made != 0 || !probeFilm(path, streams, problem)) {
            std::fprintf(stderr, "authoring_bench: cannot make the film (%s)\n", problem.c_str());
            std::exit(1);
        }
    }
    ~BenchFilm() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    static int runToEnd(const std::vector<std::string>& argv) {
        bool notFound = false;
        std::string problem;
        auto process =
            platform::ChildProcess::start(argv, platform::ChildStream::Discard,
                                          platform::ChildStream::Inherit, notFound, problem);
        int status = -1;
        if (process == nullptr || !process->waitForExit(600000, status)) {
            return -1;
        }
        return status;
    }
};

const BenchFilm& film() {
    static const BenchFilm made;
    return made;
}

// Both decodings to ffmpeg's null output, at the same time. False when ffmpeg failed.
bool decodeToNull(const BenchFilm& f) {
    bool notFound = false;
    std::string problem;
    auto picture = platform::ChildProcess::start(
        pictureDecoding(f.path, f.streams.framesPerSecond, true), platform::ChildStream::Discard,
        platform::ChildStream::Inherit, notFound, problem);
    auto sound =
        platform::ChildProcess::start(soundDecoding(f.path, true), platform::ChildStream::Discard,
                                      platform::ChildStream::Inherit, notFound, problem);
    int status = -1;
    return picture != nullptr && sound != nullptr && picture->waitForExit(600000, status) &&
           status == 0 && sound->waitForExit(600000, status) && status == 0;
}

// The decodings into the analysis and the suggestions. False when a decoder failed.
bool analyse(const BenchFilm& f, std::size_t& suggestions) {
    const std::atomic<bool> stop{false};
    PictureAnalysis picture(f.streams.framesPerSecond, f.streams.pictureStart);
    SoundAnalysis sound(f.streams.soundStart);
    std::string problem;
    if (!decodeFilm(f.path, f.streams, picture, &sound, {}, stop, problem)) {
        return false;
    }
    const AuthorOptions options;
    suggestions = picture.suggestions(options).size() + sound.suggestions(options).size();
    return true;
}

void NullDecoding(benchmark::State& state) {
    const BenchFilm& f = film();
    for (auto _ : state) {
        if (!decodeToNull(f)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.counters["film_seconds"] = f.streams.seconds;
}

void Analysis(benchmark::State& state) {
    const BenchFilm& f = film();
    std::size_t suggestions = 0;
    for (auto _ : state) {
        if (!analyse(f, suggestions)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        benchmark::DoNotOptimize(suggestions);
    }
    state.counters["film_seconds"] = f.streams.seconds;
    state.counters["suggestions"] = static_cast<double>(suggestions);
}

// One of each back to back, in turns of order, so that both meet the same load of the machine:
// the counter ratio is the analysis's time over the null decoding's.
void AnalysisOverNullDecoding(benchmark::State& state) {
    const BenchFilm& f = film();
    double analysisSeconds = 0.0;
    double nullSeconds = 0.0;
    std::size_t suggestions = 0;
    bool analysisFirst = false;
    for (auto _ : state) {
        analysisFirst = !analysisFirst;
        for (int half = 0; half < 2; ++half) {
            const bool analysis = (half == 0) == analysisFirst;
            const auto start = std::chrono::steady_clock::now();
            const bool done = analysis ? analyse(f, suggestions) : decodeToNull(f);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (!done) {
                state.SkipWithError("ffmpeg failed");
                return;
            }
            (analysis ? analysisSeconds : nullSeconds) += took.count();
        }
    }
    state.counters["ratio"] = analysisSeconds / nullSeconds;
}

BENCHMARK(NullDecoding)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Analysis)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(AnalysisOverNullDecoding)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
