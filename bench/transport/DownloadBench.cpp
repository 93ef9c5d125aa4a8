// Loading a description over HTTP as a host waits for it: loadSEMHTTP of a 10 MB document
// (fetched, read, and handed on in place of the list loaded before), side by side with its floor,
// a libcurl fetch of the same URL followed by a bare xmlTextReader pass over it from memory. Both
// with a Content-Length reply and with chunked ones (8 KiB chunks, and 16-byte ones). The documents
// come from a local server thread that answers from memory, so the client side is what is measured:
//   build/bench/transport/download_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (one command line). The ratio of the medians of BM_LoadSemHttp and BM_CurlFetchAndBarePass for
// the same framing is the figure to quote.
#include "CurlFetch.h"
#include "MemoryServer.h"

#include <immersa/Immersa.h>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

using immersa::bench::curlFetch;
using immersa::bench::QuietStandardOutput;
using immersa::bench::server;

// An installation folder without drivers, so that a facade can be made: the load's own cost is
// measured, not a driver's.
void useEmptyInstallationFolder() {
    static const bool done = [] {
        char folder[] = "/tmp/immersa-download-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return false;
        }
        std::ofstream(std::string(folder) + "/plugins.csv") << "";
        mkdir((std::string(folder) + "/plugins").c_str(), 0755);
        setenv("IMMERSA", folder, 1);
        return true;
    }();
    benchmark::DoNotOptimize(done);
}

// What a host waits for: the load of name replacing the list the facade had loaded before. With
// playBetween the host plays 20 s between loads, as it does between two videos, so that the
// replaced list has been freed a slice per tick; without it the loads come back to back and each
// one builds its effects from the entries of the list before the last.
void loadSemHttp(const char* name, benchmark::State& state, bool playBetween = false) {
    useEmptyInstallationFolder();
    const std::string base = server().base();
    QuietStandardOutput quiet;
    Immersa facade(false, false, false, 0, 0);
    if (facade.loadSEMHTTP(base.c_str(), name, false) != 0) {
        state.SkipWithError("the description did not load");
        return;
    }
    for (auto _ : state) {
        if (playBetween) {
            state.PauseTiming();
            for (int tick = 0; tick < 200; ++tick) {
                facade.playEffectAtTimeAbs(tick / 10.0);
            }
            state.ResumeTiming();
        }
        if (facade.loadSEMHTTP(base.c_str(), name, false) != 0) {
            state.SkipWithError("the description did not load");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(server().documentBytes()) *
                            state.iterations());
}

// Visits what a reader has to look at (every node and attribute, by local name), nothing more.
void bareReaderPass(const std::string& xml) {
    xmlTextReaderPtr reader =
        xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
    while (xmlTextReaderRead(reader) == 1) {
        benchmark::DoNotOptimize(xmlTextReaderConstLocalName(reader));
        benchmark::DoNotOptimize(xmlTextReaderNodeType(reader));
        while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
            benchmark::DoNotOptimize(xmlTextReaderConstLocalName(reader));
            benchmark::DoNotOptimize(xmlTextReaderConstValue(reader));
        }
    }
    xmlFreeTextReader(reader);
}

void curlFetchAndBarePass(const char* name, benchmark::State& state) {
    xmlInitParser();
    const std::string url = server().base() + name;
    for (auto _ : state) {
        const std::string text = curlFetch(url);
        if (text.size() != server().documentBytes()) {
            state.SkipWithError("libcurl did not fetch the document");
            break;
        }
        bareReaderPass(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(server().documentBytes()) *
                            state.iterations());
}

void BM_LoadSemHttp_Length(benchmark::State& state) {
    loadSemHttp("big.xml", state);
}
void BM_LoadSemHttp_Chunked(benchmark::State& state) {
    loadSemHttp("big-chunked.xml", state);
}
void BM_LoadSemHttp_LengthBetweenPlayback(benchmark::State& state) {
    loadSemHttp("big.xml", state, true);
}
void BM_LoadSemHttp_ChunkedBetweenPlayback(benchmark::State& state) {
    loadSemHttp("big-chunked.xml", state, true);
}
void BM_LoadSemHttp_TinyChunks(benchmark::State& state) {
    loadSemHttp("big-tiny-chunks.xml", state);
}
void BM_CurlFetchAndBarePass_Length(benchmark::State& state) {
    curlFetchAndBarePass("big.xml", state);
}
void BM_CurlFetchAndBarePass_Chunked(benchmark::State& state) {
    curlFetchAndBarePass("big-chunked.xml", state);
}
void BM_CurlFetchAndBarePass_TinyChunks(benchmark::State& state) {
    curlFetchAndBarePass("big-tiny-chunks.xml", state);
}
void BM_LoadSemHttp_Small(benchmark::State& state) {
    useEmptyInstallationFolder();
    const std::string base = server().base();
    QuietStandardOutput quiet;
    Immersa facade(false, false, false, 0, 0);
    for (auto _ : state) {
        if (facade.loadSEMHTTP(base.c_str(), "small.xml", false) != 0) {
            state.SkipWithError("the description did not load");
            break;
        }
    }
}

BENCHMARK(BM_LoadSemHttp_Length)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlFetchAndBarePass_Length)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSemHttp_Chunked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSemHttp_LengthBetweenPlayback)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSemHttp_ChunkedBetweenPlayback)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlFetchAndBarePass_Chunked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSemHttp_TinyChunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlFetchAndBarePass_TinyChunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSemHttp_Small)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
