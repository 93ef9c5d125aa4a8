// How fast the colour algorithm samples a 1920 × 1080 frame of 4-byte pixels, against the floor
// of any sampling of every pixel: one plain pass that reads the same bytes and sums them with
// vector instructions, bound by what the memory delivers. The ratio of the medians of
// sampleFrame at steps 0, 0 (with and without the group variant) to the floor is the cost of
// keeping the regions and channels apart; the default steps 10, 2 show the usual load:
//   build/bench/autocolor/color_sampling_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (one command line)
#include "autocolor/ColorAlgorithm.h"
#include "autocolor/PixelFormat.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

const std::vector<std::uint8_t>& frame() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> random(std::size_t{kWidth} * kHeight * 4);
        std::mt19937 generator(42);
        for (std::uint8_t& byte : random) {
            byte = static_cast<std::uint8_t>(generator());
        }
        return random;
    }();
    return bytes;
}

// Every byte of the frame read once and added up, 16 at a time.
std::uint64_t sumOfAllBytes(const std::uint8_t* bytes, std::size_t count) {
#if defined(__SSE2__)
    __m128i total = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        total = _mm_add_epi64(total, _mm_sad_epu8(v, _mm_setzero_si128()));
    }
    std::uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), total);
    std::uint64_t sum = lanes[0] + lanes[1];
#else
    std::size_t i = 0;
    std::uint64_t sum = 0;
#endif
    for (; i < count; ++i) {
        sum += bytes[i];
    }
    return sum;
}

void BM_ReadFloor(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = frame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sumOfAllBytes(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadFloor);

// Arguments: stepX, stepY, group variant (1) or one pixel at a time (0).
void BM_SampleFrame(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = frame();
    immersa::ColorAlgorithm algorithm(kHeight, kWidth);
    const int stepX = static_cast<int>(state.range(0));
    const int stepY = static_cast<int>(state.range(1));
    const bool useFourPixelGroups = state.range(2) != 0;
    for (auto _ : state) {
        algorithm.sampleFrame(bytes.data(), immersa::kPixelRGBA, stepX, stepY, useFourPixelGroups);
        benchmark::DoNotOptimize(algorithm.getSums());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SampleFrame)
    ->ArgNames({"stepX", "stepY", "groups"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({10, 2, 0})
    ->Args({10, 2, 1});

}  // namespace

BENCHMARK_MAIN();
