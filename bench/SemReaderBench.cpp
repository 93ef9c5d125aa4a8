// What a host waits for when it loads a large description, against the floors of any
// libxml2-based reader: a bare xmlTextReader pass and a bare SAX2 pass, each visiting every
// element and attribute by local name and building nothing. The facade loads time what the host
// sees: a load that replaces an already loaded list back to back (built from the entries of the
// list before it, whatever it leaves freed with it), the same load when the host played in
// between (the playback ticks freed the list before, nothing is left to build on), and a load into
// a facade that holds nothing yet. Interleaving the runs keeps a noisy machine from favouring one
// side; compare medians:
//   IMMERSA=build/immersa build/bench/sem_reader_bench --benchmark_repetitions=15
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (one command line; IMMERSA names the installation folder whose drivers receive the effects)
#include "description/SemReader.h"
#include "devices/DeviceContext.h"

#include <immersa/Immersa.h>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEffectCount = 100000;

// A 100,000-effect document of 18 MB like a feature film's dense track: wind effects with a
// time, activation, duration, intensity value and range and a location, most of them in groups,
// times in 90 kHz ticks.
std::string generateDocument() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<sedl:SEM xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        "    xmlns:sedl=\"urn:mpeg:mpeg-v:2010:01-SEDL-NS\"\n"
        "    xmlns:sev=\"urn:mpeg:mpeg-v:2010:01-SEV-NS\"\n"
        "    xmlns:si=\"urn:mpeg:mpeg21:2003:01-DIA-XSI-NS\" si:timeScale=\"90000\">\n";
    for (int i = 0; i < kEffectCount; ++i) {
        const long pts = 4500L * i;
        const bool grouped = i % 8 != 7;
        if (grouped && i % 4 == 0) {
            xml += "  <sedl:GroupOfEffects si:pts=\"" + std::to_string(pts) + "\">\n";
        }
        xml += "    <sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"" + std::to_string(pts) +
               "\" activate=\"true\" duration=\"" + std::to_string(9000 + i % 7 * 4500) +
               "\" intensity-value=\"" + std::to_string(i % 100) +
               "\" intensity-range=\"0 100\""
               " location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front\"/>\n";
        if (grouped && (i % 4 == 3 || i % 8 == 6)) {
            xml += "  </sedl:GroupOfEffects>\n";
        }
    }
    xml += "</sedl:SEM>\n";
    return xml;
}

const std::string& documentPath() {
    static const std::string path = [] {
        const std::string file = "/tmp/immersa-bench-100k-wind-effects.xml";
        std::ofstream(file, std::ios::binary) << generateDocument();
        return file;
    }();
    return path;
}

// Visits what a reader has to look at, by local name, and nothing more.
void bareReaderPass(xmlTextReaderPtr reader) {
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

void BM_BareXmlTextReaderPass(benchmark::State& state) {
    xmlInitParser();
    const std::string& path = documentPath();
    for (auto _ : state) {
        bareReaderPass(xmlReaderForFile(path.c_str(), nullptr, 0));
    }
}

void visitStartTag(void*, const xmlChar* localname, const xmlChar*, const xmlChar*, int,
                   const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
    benchmark::DoNotOptimize(localname);
    for (int i = 0; i < attributeCount; ++i) {
        benchmark::DoNotOptimize(attributes[5 * i]);
        benchmark::DoNotOptimize(attributes[5 * i + 3]);
    }
}

// The push parser fed 64 KiB pieces straight from the file, start tags visited, nothing built.
void BM_BareSax2Pass(benchmark::State& state) {
    xmlInitParser();
    const std::string& path = documentPath();
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = visitStartTag;
    std::vector<char> piece(64 * 1024);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::size_t got = std::fread(piece.data(), 1, piece.size(), file);
        xmlParserCtxtPtr parser =
            xmlCreatePushParserCtxt(&handler, nullptr, piece.data(), 4, path.c_str());
        xmlParseChunk(parser, piece.data() + 4, static_cast<int>(got - 4), 0);
        while ((got = std::fread(piece.data(), 1, piece.size(), file)) > 0) {
            xmlParseChunk(parser, piece.data(), static_cast<int>(got), 0);
        }
        xmlParseChunk(parser, nullptr, 0, 1);
        xmlFreeParserCtxt(parser);
        std::fclose(file);
    }
}

// The reader alone; the effects are freed outside the timing.
void BM_ReadSemFile(benchmark::State& state) {
    const std::string& path = documentPath();
    std::size_t effects = 0;
    for (auto _ : state) {
        immersa::SemDocument doc;
        immersa::EffectList list = immersa::readSemFile(doc, path.c_str());
        effects = list.size();
        benchmark::DoNotOptimize(list.data());
        state.PauseTiming();
        immersa::EffectList().swap(list);
        state.ResumeTiming();
    }
    if (effects != kEffectCount) {
        state.SkipWithError("the reader did not read every effect");
    }
}

// The facade for the whole run: the drivers keep their window threads, as in a host.
Immersa& facade() {
    static Immersa* instance = new Immersa(false, false, false, 0, 0);
    return *instance;
}

// What the host waits for when it opens the next video: the load replaces a loaded list.
void BM_ReplacingLoadSEMFromDisk(benchmark::State& state) {
    const std::string& path = documentPath();
    Immersa& host = facade();
    if (host.loadSEMFromDisk(path.c_str()) != 0) {
        state.SkipWithError("the first load failed");
    }
    for (auto _ : state) {
        if (host.loadSEMFromDisk(path.c_str()) != 0) {
            state.SkipWithError("a load failed");
            break;
        }
    }
}

// The same load as a playing host sees it: between two loads the host plays (outside the
// timing), and the playback ticks free the replaced list a slice at a time.
void BM_ReplacingLoadSEMFromDiskBetweenPlayback(benchmark::State& state) {
    const std::string& path = documentPath();
    Immersa& host = facade();
    if (host.loadSEMFromDisk(path.c_str()) != 0) {
        state.SkipWithError("the first load failed");
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int tick = 0; tick < 200; ++tick) {
            host.playEffectAtTimeAbs(tick / 10.0);
        }
        state.ResumeTiming();
        if (host.loadSEMFromDisk(path.c_str()) != 0) {
            state.SkipWithError("a load failed");
            break;
        }
    }
}

// A load with nothing to replace: outside the timing, a pre-loader file without lines leaves
// the drivers an empty list (and frees the one they had). Whether the heap then gives the freed
// pages back to the system depends on what lies above them; when it does, the load faults every
// page of its list in again, as a fresh process does. To see the load without that cost, run with
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000 (for this process only).
void BM_LoadSEMFromDiskIntoEmptyFacade(benchmark::State& state) {
    const std::string& path = documentPath();
    const std::string empty = "/tmp/immersa-bench-no-colours.txt";
    std::ofstream(empty, std::ios::binary).flush();
    Immersa& host = facade();
    for (auto _ : state) {
        state.PauseTiming();
        host.loadWithPreLoader(empty.c_str());
        // The spare entries wait to be freed on playback ticks; that is not this load's work.
        immersa::DeviceContext::acquire(false)->freeSpares();
        immersa::DeviceContext::release();
        state.ResumeTiming();
        if (host.loadSEMFromDisk(path.c_str()) != 0) {
            state.SkipWithError("a load failed");
            break;
        }
    }
}

BENCHMARK(BM_BareXmlTextReaderPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSax2Pass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSemFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplacingLoadSEMFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplacingLoadSEMFromDiskBetweenPlayback)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSEMFromDiskIntoEmptyFacade)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
