// `immersa analyze --flashes` on descriptions, run as a separate process the way users run it:
// the shipped examples pass; authored flashing (FlashType, light effects a tenth of a second
// apart, a pre-loader file, a description on a web server) is found with its times, kind and
// light; bad arguments and unreadable input get their exit statuses.
#include "support/LocalServers.h"
#include "support/ProcessRun.h"
#include "support/SemText.h"
#include "support/TempDirectory.h"
#include "tools/ToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using immersa::test::contains;
using immersa::test::ProcessResult;
using immersa::test::runImmersa;
using immersa::test::semDocument;
using immersa::test::TempDirectory;

const std::string kExamples = IMMERSA_EXAMPLES_DIR;
const std::string kNs = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:";

// A light effect at `tenths` of a second (timeScale 10).
std::string light(int tenths, const std::string& colour, const std::string& location) {
    return "<sedl:Effect xsi:type=\"sev:LightType\" si:pts=\"" + std::to_string(tenths) +
           "\" activate=\"true\" color=\"" + colour + "\" location=\"" + kNs + location + "\"/>";
}

std::string flash(int tenths, const std::string& frequency, int durationTenths) {
    return "<sedl:Effect xsi:type=\"sev:FlashType\" si:pts=\"" + std::to_string(tenths) +
           "\" activate=\"true\" color=\"#FFFFFF\" frequency=\"" + frequency + "\" duration=\"" +
           std::to_string(durationTenths) + "\" location=\"" + kNs + "left:*:*\"/>";
}

// `changes` light effects on `location` from 1 s on, `stepTenths` apart, alternating a and b.
std::string alternating(int changes, int stepTenths, const std::string& a, const std::string& b,
                        const std::string& location, int fromTenths = 10) {
    std::string body;
    for (int i = 0; i < changes; ++i) {
        body += light(fromTenths + i * stepTenths, i % 2 == 0 ? a : b, location) + "\n";
    }
    return body;
}

TEST(AnalyzeFlashes, TheShippedExamplesPass) {
    const std::vector<std::vector<std::string>> cases = {
        {"analyze", "--flashes", kExamples + "/storm-scene.xml"},
        {"analyze", "--flashes", kExamples + "/sunset-autocolor.xml"},
        {"analyze", "--flashes", "--preload", kExamples + "/campfire-colours.txt"},
    };
    for (const auto& args : cases) {
        const ProcessResult result = runImmersa(args);
        EXPECT_EQ(result.exitStatus, 0) << args.back() << "\n" << result.out << result.err;
        EXPECT_TRUE(contains(result.out, "Flash audit of " + args.back())) << result.out;
        EXPECT_FALSE(contains(result.out, "hazardous:")) << result.out;
    }
    // The storm's lightning is there to be judged: its three lights.
    EXPECT_TRUE(contains(runImmersa(cases[0]).out, ": 3 lights from 0.0 s to 30.0 s\n"));
}

struct AuthoredCase {
    const char* name;
    std::string body;
    // Lines the report must hold; none: nothing is hazardous.
    std::vector<std::string> hazards;
};

TEST(AnalyzeFlashes, FindsAuthoredFlashingWithItsTimesKindAndLight) {
    const AuthoredCase cases[] = {
        {"an 8 Hz FlashType",
         flash(20, "8", 20),
         {"  hazardous: general flash from 2.000 s to 3.938 s, left:*:*;",
          "  hazardous: general flash from 2.000 s to 3.938 s, all lights together;"}},
        // Three flashes a second: the seventh transition comes exactly one second after the first.
        {"a 3 Hz FlashType", flash(20, "3", 30), {}},
        {"a 3.5 Hz FlashType", flash(20, "3.5", 30), {"general flash from 2.000 s"}},
        {"six changes a tenth apart", alternating(6, 1, "#FFFFFF", "#000000", "center"), {}},
        {"seven changes a tenth apart",
         alternating(7, 1, "#FFFFFF", "#000000", "center"),
         // Held at black for the seventh change only, until the steady end a second later.
         {"  hazardous: general flash from 1.000 s to 1.600 s, center; the limiter changes 1 "
          "frame of it\n"}},
        {"white and black a fifth apart", alternating(20, 2, "#FFFFFF", "#000000", "center"), {}},
        {"red against grey of its luminance",
         alternating(10, 1, "#FF0000", "#7F7F7F", "right"),
         {"  hazardous: red flash from 1.000 s to 1.900 s, right;"}},
        // Each light makes six transitions; seen together they make twelve in 1.1 s.
        {"two lights in turn",
         alternating(6, 1, "#FFFFFF", "#000000", "left") +
             alternating(6, 1, "#FFFFFF", "#000000", "right", 16),
         {"  hazardous: general flash from 1.000 s to 2.100 s, all lights together;"}},
    };
    TempDirectory dir;
    for (const AuthoredCase& c : cases) {
        const std::string path = dir.write("case.xml", semDocument("si:timeScale=\"10\"", c.body));
        const ProcessResult result = runImmersa({"analyze", "--flashes", path});
        EXPECT_EQ(result.exitStatus, c.hazards.empty() ? 0 : 1) << c.name << "\n" << result.out;
        for (const std::string& line : c.hazards) {
            EXPECT_TRUE(contains(result.out, line)) << c.name << ": " << line << "\n" << result.out;
        }
        if (c.hazards.empty()) {
            EXPECT_TRUE(contains(result.out, "  no hazardous flashing\n")) << c.name << result.out;
        } else {
            EXPECT_TRUE(contains(result.out, "  after the limiter: no hazardous window\n"))
                << c.name << "\n"
                << result.out;
        }
        if (std::string(c.name) == "two lights in turn") {
            EXPECT_FALSE(contains(result.out, ", left;")) << result.out;
            EXPECT_FALSE(contains(result.out, ", right;")) << result.out;
        }
    }
}

TEST(AnalyzeFlashes, AuditsAPreloaderFileAndADescriptionOnAWebServer) {
    TempDirectory dir;
    std::string preload = "PTS=10\n";
    for (int i = 0; i < 10; ++i) {
        preload += std::to_string(10 + i) + (i % 2 ? "=#000000\n" : "=#FFFFFF\n");
    }
    const ProcessResult preloaded =
        runImmersa({"analyze", "--flashes", "--preload", dir.write("strobe.txt", preload)});
    EXPECT_EQ(preloaded.exitStatus, 1) << preloaded.out << preloaded.err;
    EXPECT_TRUE(contains(preloaded.out, "hazardous: general flash from 1.000 s to 1.900 s"))
        << preloaded.out;

    dir.write("strobe.xml", semDocument("si:timeScale=\"10\"", flash(20, "8", 20)));
    dir.write("calm.xml", semDocument("si:timeScale=\"10\"", light(0, "#204060", "*")));
    immersa::test::PythonFolderServer server(dir.path());
    const std::string base = server.origin() + "/";
    const ProcessResult strobe = runImmersa({"analyze", "--flashes", base, "strobe.xml"});
    EXPECT_EQ(strobe.exitStatus, 1) << strobe.out << strobe.err;
    EXPECT_TRUE(contains(strobe.out, "Flash audit of " + base + " strobe.xml: 1 light"))
        << strobe.out;
    EXPECT_TRUE(contains(strobe.out, "hazardous: general flash from 2.000 s")) << strobe.out;
    const ProcessResult calm = runImmersa({"analyze", "--flashes", base, "calm.xml"});
    EXPECT_EQ(calm.exitStatus, 0) << calm.out << calm.err;
}

TEST(AnalyzeFlashes, UnreadableInputIsNotAuditedAndSaysWhy) {
    const ProcessResult missing = runImmersa({"analyze", "--flashes", "/nonexistent/a.xml"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_TRUE(contains(missing.err, "no effects could be read from /nonexistent/a.xml"))
        << missing.err;

    TempDirectory dir;
    const std::string path = dir.write(
        "named.xml",
        semDocument("si:timeScale=\"10\"", light(0, "blue", "*") + light(5, "#102030", "*")));
    const ProcessResult named = runImmersa({"analyze", "--flashes", path});
    EXPECT_EQ(named.exitStatus, 0) << named.out << named.err;
    EXPECT_TRUE(contains(named.err, "the colour \"blue\" is not #RRGGBB")) << named.err;

    const std::string windless =
        dir.write("wind.xml", semDocument("si:timeScale=\"10\"",
                                          "<sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"0\" "
                                          "activate=\"true\" intensity-value=\"50\"/>"));
    const ProcessResult wind = runImmersa({"analyze", "--flashes", windless});
    EXPECT_EQ(wind.exitStatus, 0) << wind.out << wind.err;
    EXPECT_TRUE(contains(wind.out, "no light effects: nothing flashes\n")) << wind.out;
}

TEST(AnalyzeFlashes, BadArgumentsPrintTheUsageAndExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"analyze", "--flashes"},
        {"analyze", "--flashes", "a.xml", "b.xml"},
        {"analyze", "--flashes", "--video", "--preload", "a.xml"},
        {"analyze", "--flashes", "--list", "a.xml"},
        {"analyze", "--flashes", "--video", "http://127.0.0.1:9/", "a.xml"},
        {"analyze", "--flashes", "http://127.0.0.1:9/"},
        {"analyze", "--flashes", "--plot", "x.svg", "a.xml"},
    };
    for (const auto& args : cases) {
        const ProcessResult result = runImmersa(args);
        EXPECT_EQ(result.exitStatus, 2) << args.back() << "\n" << result.err;
        EXPECT_TRUE(contains(result.err, "usage: immersa analyze --flashes")) << result.err;
    }
    const ProcessResult help = runImmersa({"analyze", "--flashes", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(contains(help.out, "WCAG 2.3.1")) << help.out;
}

}  // namespace
