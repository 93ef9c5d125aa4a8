// `immersa analyze FILE`: read the description, analyse its wind and vibration intensity over the
// media's duration, print the report and, with --plot, draw both functions into an SVG file.
#include "commands/AnalyzeCommand.h"

#include "commands/CommandLine.h"
#include "plots/SvgPlot.h"

#include <immersa/Inspection.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace immersa::tool {

const char* const kAnalyzeUsage =
    "usage: immersa analyze [--duration SECONDS] [--plot FILE.svg] FILE\n"
    "  Reads FILE, an SEM document, and reports how the intensity of its wind effects and of its\n"
    "  vibration effects develops over the media time: the pieces of each intensity function,\n"
    "  the average intensity, the number and average size of the intensity changes, the peak.\n"
    "  --duration SECONDS  the length of the media: a whole number of seconds greater than 0\n"
    "                      (default: the end of the last effect, rounded up to a whole second)\n"
    "  --plot FILE.svg     also draw both intensity functions over the media time into FILE.svg\n"
    "  Exit status: 0 analysed, 1 no effects were read or the plot could not be written,\n"
    "  2 bad arguments.\n";

namespace {

// Like an empty read, a missing plot leaves the user without what was asked for.
constexpr int kExitPlotNotWritten = kExitNothingRead;

struct AnalyzeOptions {
    std::string path;
    bool hasDuration = false;
    std::uint32_t duration = 0;
    std::string plotPath;
};

// Digits only, from 1 to the largest unsigned 32-bit number.
bool parseWholeSeconds(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long long number = std::stoull(text);
    if (number == 0 || number > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

// Fills options from args; returns what is wrong, or an empty text.
std::string readOptions(const std::vector<std::string>& args, AnalyzeOptions& options) {
    Arguments parsed;
    const std::string problem =
        parseArguments(args, {{"--duration", true}, {"--plot", true}}, parsed);
    if (!problem.empty()) {
        return problem;
    }
    if (parsed.positional.size() != 1) {
        return parsed.positional.empty() ? "no FILE given" : "more than one FILE given";
    }
    options.path = parsed.positional[0];
    if (parsed.has("--duration")) {
        options.hasDuration = true;
        if (!parseWholeSeconds(parsed.options["--duration"], options.duration)) {
            return "--duration needs a whole number of seconds greater than 0, not " +
                   parsed.options["--duration"];
        }
    }
    if (parsed.has("--plot")) {
        options.plotPath = parsed.options["--plot"];
        if (options.plotPath.empty()) {
            return "--plot needs a file name";
        }
        // The plot would overwrite the description it was drawn from.
        std::error_code error;
        if (options.plotPath == options.path ||
            std::filesystem::equivalent(options.plotPath, options.path, error)) {
            return "--plot " + options.plotPath + " would overwrite FILE";
        }
    }
    return "";
}

// The media time at which the last effect ends (its time plus its "duration", or its "fade" when
// that is longer), rounded up to whole seconds: at least 1, at most what the analysis can count.
std::uint32_t endOfLastEffect(const std::vector<InspectedEffect>& effects) {
    const auto number = [](const InspectedEffect& effect, const char* name) {
        const auto found = effect.attributes.find(name);
        return found == effect.attributes.end() ? 0.0 : readEffectNumber(found->second);
    };
    double end = 0.0;
    for (const InspectedEffect& effect : effects) {
        const double length = std::max({0.0, number(effect, "duration"), number(effect, "fade")});
        end = std::max(end, effect.time + length);
    }
    const double seconds = std::ceil(end);
    if (!(seconds >= 1.0)) {
        return 1;
    }
    constexpr double kLongest = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::min(seconds, kLongest));
}

// Where the chart's time axis starts: at 0, or earlier for pieces of effects without a time.
double firstPieceStart(const IntensityAnalysis& analysis) {
    double start = 0.0;
    for (const IntensityFunction* function : {&analysis.wind, &analysis.vibration}) {
        for (const IntensityPiece& piece : *function) {
            start = std::min(start, piece.from);
        }
    }
    return start;
}

double lastPieceEnd(const IntensityAnalysis& analysis) {
    double end = 0.0;
    for (const IntensityFunction* function : {&analysis.wind, &analysis.vibration}) {
        for (const IntensityPiece& piece : *function) {
            end = std::max(end, piece.to);
        }
    }
    return end;
}

// Returns what went wrong, or an empty text.
std::string writePlot(const IntensityAnalysis& analysis, const std::string& source,
                      const std::string& plotPath) {
    const double start = firstPieceStart(analysis);
    const double end = std::max(static_cast<double>(analysis.duration), lastPieceEnd(analysis));
    // The file name alone: a long path would run off the chart.
    SvgPlot plot(
        "Wind and vibration intensity: " + std::filesystem::path(source).filename().string(), start,
        end);
    const auto lineName = [](const char* kind, const IntensityFunction& function) {
        return std::string(kind) + (function.empty() ? " (no effects)" : "");
    };
    // The colours of the simulator's gauges: wind blue, vibration green.
    plot.addLine(
        {lineName("Wind", analysis.wind), "#1f6fd1", traceIntensity(analysis.wind, start, end)});
    plot.addLine({lineName("Vibration", analysis.vibration), "#2ca02c",
                  traceIntensity(analysis.vibration, start, end)});
    if (end > analysis.duration) {
        // The averages count only up to here.
        plot.addMarker(analysis.duration,
                       "end of media, " + std::to_string(analysis.duration) + " s");
    }
    std::ofstream file(plotPath, std::ios::binary | std::ios::trunc);
    if (!file) {
        return "cannot write " + plotPath + ": " + std::strerror(errno);
    }
    plot.write(file);
    file.close();
    if (!file) {
        return "cannot write " + plotPath + ": " + std::strerror(errno);
    }
    return "";
}

}  // namespace

int runAnalyze(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    AnalyzeOptions options;
    const std::string problem = readOptions(args, options);
    if (!problem.empty()) {
        err << "immersa analyze: " << problem << "\n" << kAnalyzeUsage;
        return kExitUsage;
    }
    const InspectedDescription description = inspectSemFile(options.path);
    if (description.effects.empty()) {
        err << "immersa analyze: no effects could be read from " << options.path << "\n";
        return kExitNothingRead;
    }
    const std::uint32_t duration =
        options.hasDuration ? options.duration : endOfLastEffect(description.effects);
    const IntensityAnalysis analysis = analyzeIntensity(description, duration);
    out << "Effect analysis of " << options.path << " over " << duration << " s\n"
        << analysis.report;
    if (options.plotPath.empty()) {
        return kExitSuccess;
    }
    const std::string plotProblem = writePlot(analysis, options.path, options.plotPath);
    if (!plotProblem.empty()) {
        err << "immersa analyze: " << plotProblem << "\n";
        return kExitPlotNotWritten;
    }
    out << "Plot written to " << options.plotPath << "\n";
    return kExitSuccess;
}

}  // namespace immersa::tool
