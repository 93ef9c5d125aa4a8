// How fast the SEM reader turns a large document into effects, against the floor of any
// libxml2-based reader: a bare xmlTextReader pass that visits every node and attribute and does
// nothing else. The ratio of the medians is the cost of building the effects on top of parsing;
// interleaving the runs keeps a noisy machine from favouring one side:
//   build/bench/sem_reader_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (one command line)
#include "description/SemReader.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kEffectCount = 100000;

const char* const kKinds[] = {"sev:LightType", "sev:WindType", "sev:VibrationType",
                              "sev:TemperatureType"};

// A 100,000-effect document like a feature film's: groups of four effects, each effect with a
// type, a time and about five attributes, times in 90 kHz ticks.
std::string generateDocument() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<sedl:SEM xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        "    xmlns:sedl=\"urn:mpeg:mpeg-v:2010:01-SEDL-NS\"\n"
        "    xmlns:sev=\"urn:mpeg:mpeg-v:2010:01-SEV-NS\"\n"
        "    xmlns:si=\"urn:mpeg:mpeg21:2003:01-DIA-XSI-NS\" si:timeScale=\"90000\">\n";
    for (int i = 0; i < kEffectCount; ++i) {
        const long pts = 4500L * i;
        if (i % 4 == 0) {
            xml += "  <sedl:GroupOfEffects si:pts=\"" + std::to_string(pts) + "\">\n";
        }
        xml += "    <sedl:Effect xsi:type=\"" + std::string(kKinds[i % 4]) + "\" si:pts=\"" +
               std::to_string(pts) + "\" activate=\"true\" intensity-value=\"" +
               std::to_string(i % 100) + "\" intensity-range=\"0 100\" duration=\"" +
               std::to_string(9000 + i % 7 * 4500) + "\" fade=\"4500\"" +
               " location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front\"/>\n";
        if (i % 4 == 3) {
            xml += "  </sedl:GroupOfEffects>\n";
        }
    }
    xml += "</sedl:SEM>\n";
    return xml;
}

const std::string& documentPath() {
    static const std::string path = [] {
        const std::string file = "/tmp/immersa-bench-100k-effects.xml";
        std::ofstream(file, std::ios::binary) << generateDocument();
        return file;
    }();
    return path;
}

void BM_ReadSemFile(benchmark::State& state) {
    const std::string& path = documentPath();
    std::size_t effects = 0;
    for (auto _ : state) {
        immersa::SemDocument doc;
        immersa::EffectList list = immersa::readSemFile(doc, path.c_str());
        effects = list.size();
        benchmark::DoNotOptimize(list.data());
        // Freeing the effects is the caller's business, later, not part of reading them.
        state.PauseTiming();
        immersa::EffectList().swap(list);
        state.ResumeTiming();
    }
    if (effects != kEffectCount) {
        state.SkipWithError("the reader did not read every effect");
    }
    state.counters["effects/s"] = benchmark::Counter(static_cast<double>(effects),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

// Visits what a reader has to look at, and nothing more.
void bareReaderPass(xmlTextReaderPtr reader) {
    while (xmlTextReaderRead(reader) == 1) {
        benchmark::DoNotOptimize(xmlTextReaderConstName(reader));
        benchmark::DoNotOptimize(xmlTextReaderNodeType(reader));
        while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
            benchmark::DoNotOptimize(xmlTextReaderConstName(reader));
            benchmark::DoNotOptimize(xmlTextReaderConstValue(reader));
        }
    }
    xmlFreeTextReader(reader);
}

void BM_BareXmlTextReaderPassOverFile(benchmark::State& state) {
    xmlInitParser();
    const std::string& path = documentPath();
    for (auto _ : state) {
        bareReaderPass(xmlReaderForFile(path.c_str(), nullptr, 0));
    }
    state.counters["effects/s"] =
        benchmark::Counter(kEffectCount, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BareXmlTextReaderPassOverMemory(benchmark::State& state) {
    xmlInitParser();
    const std::string xml = generateDocument();
    for (auto _ : state) {
        bareReaderPass(
            xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0));
    }
    state.counters["effects/s"] =
        benchmark::Counter(kEffectCount, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ReadSemFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareXmlTextReaderPassOverFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareXmlTextReaderPassOverMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
