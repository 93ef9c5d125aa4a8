// The fetch alone: the library's HTTP client (through the description download, as a load uses
// it) beside libcurl, for the same 10 MB description with Content-Length, in 8 KiB chunks and in
// 16-byte chunks, from a local server thread that answers from memory:
//   build/bench/transport/http_client_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (one command line)
#include "CurlFetch.h"
#include "MemoryServer.h"

#include "transport/DescriptionDownload.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using immersa::bench::server;

void libraryFetch(const char* name, benchmark::State& state) {
    const std::string base = server().base();
    immersa::bench::QuietStandardOutput quiet;
    for (auto _ : state) {
        immersa::DescriptionDownload download(base, name);
        const std::string text = download.fetch(name);
        if (text.size() != server().documentBytes()) {
            state.SkipWithError("the client did not fetch the document");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(server().documentBytes()) *
                            state.iterations());
}

void curlFetch(const char* name, benchmark::State& state) {
    const std::string url = server().base() + name;
    for (auto _ : state) {
        if (immersa::bench::curlFetch(url).size() != server().documentBytes()) {
            state.SkipWithError("libcurl did not fetch the document");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(server().documentBytes()) *
                            state.iterations());
}

void BM_LibraryFetch_Length(benchmark::State& state) {
    libraryFetch("big.xml", state);
}
void BM_CurlFetch_Length(benchmark::State& state) {
    curlFetch("big.xml", state);
}
void BM_LibraryFetch_Chunked(benchmark::State& state) {
    libraryFetch("big-chunked.xml", state);
}
void BM_CurlFetch_Chunked(benchmark::State& state) {
    curlFetch("big-chunked.xml", state);
}
void BM_LibraryFetch_TinyChunks(benchmark::State& state) {
    libraryFetch("big-tiny-chunks.xml", state);
}
void BM_CurlFetch_TinyChunks(benchmark::State& state) {
    curlFetch("big-tiny-chunks.xml", state);
}

BENCHMARK(BM_LibraryFetch_Length)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlFetch_Length)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryFetch_Chunked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlFetch_Chunked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryFetch_TinyChunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlFetch_TinyChunks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
