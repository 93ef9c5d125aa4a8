// The effect analysis report as DebugImmersa::runEffectAnalysis writes it: read from a file,
// compared line by line with standard output.
#include "analysis/EffectAnalysis.h"

#include "support/OutputCapture.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

namespace immersa {
namespace {

const std::string kData = std::string(IMMERSA_TEST_DATA_DIR) + "/analysis/";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct AnalysisRun {
    std::string out;
    std::string err;
};

AnalysisRun analyse(const std::string& path, unsigned int duration) {
    test::StderrCapture err;
    test::StdoutCapture out;
    runEffectAnalysis(path.c_str(), duration);
    return {out.text(), err.text()};
}

const std::vector<std::string> kEmptyWind = {
    "Wind function:",    "Average intesity: 0", "changes: 0", "Average change in intensity: 0",
    "Peak Intensity: 0",
};

const std::vector<std::string> kEmptyVibration = {
    "Vibration function:", "Average intesity: 0", "changes: 0", "Average change in intensity: 0",
    "Peak Intensity: 0",
};

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(EffectAnalysis, ReportsEachFixtureLineByLine) {
    struct Case {
        const char* fixture;
        unsigned int duration;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"wind-hold.xml", 10,
         joined({"Wind function:", "0.5 limits:2<= x <4", "Average intesity: 0.1", "changes: 2",
                 "Average change in intensity: 0.5", "Peak Intensity: 0.5"},
                kEmptyVibration)},
        {"wind-fade.xml", 10,
         joined({"Wind function:", "0.5*x0 limits:0<= x <2", "1 limits:2<= x <5",
                 "Average intesity: 0.4", "changes: 2", "Average change in intensity: 1",
                 "Peak Intensity: 1"},
                kEmptyVibration)},
        // rise, drop over the gap, rise, final drop
        {"vibration-gap.xml", 10,
         joined(kEmptyWind, {"Vibration function:", "0.5 limits:0<= x <2", "0.8 limits:3<= x <4",
                             "Average intesity: 0.18", "changes: 4",
                             "Average change in intensity: 0.65", "Peak Intensity: 0.8"})},
        // "+" only before a positive intercept; six significant digits
        {"wind-fades.xml", 10,
         joined({"Wind function:", "1 limits:0<= x <2", "-0.5*x+2 limits:2<= x <4",
                 "0 limits:4<= x <5", "0.166667*x-0.833333 limits:5<= x <7",
                 "0.333333 limits:7<= x <8", "Average intesity: 0.366667", "changes: 4",
                 "Average change in intensity: 0.666667", "Peak Intensity: 1"},
                kEmptyVibration)},
        // the level held until the end of the media does not drop within it
        {"wind-hold.xml", 4,
         joined({"Wind function:", "0.5 limits:2<= x <4", "Average intesity: 0.25", "changes: 1",
                 "Average change in intensity: 0.5", "Peak Intensity: 0.5"},
                kEmptyVibration)},
    };
    for (const Case& c : cases) {
        const AnalysisRun run = analyse(kData + c.fixture, c.duration);
        EXPECT_EQ(linesOf(run.out), c.lines) << c.fixture << " over " << c.duration << " s";
        EXPECT_EQ(run.err, "") << c.fixture;
    }
}

TEST(EffectAnalysis, FileThatCannotBeReadReportsTwoEmptyFunctions) {
    const AnalysisRun run = analyse("/nonexistent/scene.xml", 10);
    EXPECT_EQ(linesOf(run.out), joined(kEmptyWind, kEmptyVibration));
    EXPECT_EQ(run.err, "Unable to open /nonexistent/scene.xml\n");
}

TEST(EffectAnalysis, DurationZeroSaysWhyAndReportsNothing) {
    const AnalysisRun run = analyse(kData + "wind-hold.xml", 0);
    EXPECT_EQ(run.out,
              "Effect analysis: the duration must be greater than 0 seconds; no report for " +
                  kData + "wind-hold.xml\n");
    EXPECT_EQ(run.err, "");

    // Nothing is read either: a missing file gives no reader message.
    EXPECT_EQ(analyse("/nonexistent/scene.xml", 0).err, "");
}

TEST(EffectAnalysis, ReportKeepsTheDefaultNotationWhateverTheStreamsState) {
    EffectList effects;
    for (const auto& [time, activate] : {std::pair{0.0, "true"}, std::pair{3.0, "false"}}) {
        auto effect = std::make_unique<EffectEntry>();
        effect->kind = EffectKind::Vibration;
        effect->time = time;
        effect->setAttribute("activate", activate);
        effect->setAttribute("intensity-value", "66.6666666");
        effects.push_back(std::move(effect));
    }
    EffectAnalysis analysis(std::move(effects), 7);
    analysis.buildFunctions();
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << std::showpos;
    analysis.printReport(out);
    EXPECT_EQ(
        linesOf(out.str()),
        joined(kEmptyWind, {"Vibration function:", "0.666667 limits:0<= x <3",
                            "Average intesity: 0.285714", "changes: 2",
                            // the rise counts rounded to two decimals, the drop not
                            "Average change in intensity: 0.668333", "Peak Intensity: 0.666667"}));
}

}  // namespace
}  // namespace immersa
