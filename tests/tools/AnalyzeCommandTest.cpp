// `immersa analyze`, run as a separate process the way users run it: the report, the default
// duration, the SVG plot read back with libxml2, and the exit statuses.
#include "support/ProcessRun.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

using immersa::test::ProcessResult;
using immersa::test::readFileBytes;
using immersa::test::runProcess;
using immersa::test::TempDirectory;

ProcessResult immersa(std::vector<std::string> args) {
    args.insert(args.begin(), IMMERSA_TOOL_PATH);
    return runProcess(args);
}

const std::string kData = std::string(IMMERSA_TEST_DATA_DIR) + "/analysis/";

// both-kinds.xml over its default duration: the light effect ends at 11.5 s.
const std::string kBothKindsReport =
    "Wind function:\n"
    "1 limits:0<= x <2\n"
    "-0.5*x+2 limits:2<= x <4\n"
    "0 limits:4<= x <5\n"
    "0.2*x-1 limits:5<= x <7\n"
    "0.4 limits:7<= x <8\n"
    "Average intesity: 0.316667\n"
    "changes: 4\n"
    "Average change in intensity: 0.7\n"
    "Peak Intensity: 1\n"
    "Vibration function:\n"
    "0.5 limits:0<= x <2\n"
    "0.8 limits:3<= x <4\n"
    "Average intesity: 0.15\n"
    "changes: 4\n"
    "Average change in intensity: 0.65\n"
    "Peak Intensity: 0.8\n";

TEST(AnalyzeCommand, PrintsTheReportOverTheGivenOrTheDefaultDuration) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"analyze", kData + "both-kinds.xml"},
         "Effect analysis of " + kData + "both-kinds.xml over 12 s\n" + kBothKindsReport},
        {{"analyze", "--duration", "10", kData + "wind-hold.xml"},
         "Effect analysis of " + kData +
             "wind-hold.xml over 10 s\n"
             "Wind function:\n"
             "0.5 limits:2<= x <4\n"
             "Average intesity: 0.1\n"
             "changes: 2\n"
             "Average change in intensity: 0.5\n"
             "Peak Intensity: 0.5\n"
             "Vibration function:\n"
             "Average intesity: 0\n"
             "changes: 0\n"
             "Average change in intensity: 0\n"
             "Peak Intensity: 0\n"},
        // the default ends with the stop at 5 s, so the level held since 2 s never drops
        {{"analyze", kData + "wind-fade.xml"},
         "Effect analysis of " + kData +
             "wind-fade.xml over 5 s\n"
             "Wind function:\n"
             "0.5*x0 limits:0<= x <2\n"
             "1 limits:2<= x <5\n"
             "Average intesity: 0.8\n"
             "changes: 1\n"
             "Average change in intensity: 1\n"
             "Peak Intensity: 1\n"
             "Vibration function:\n"
             "Average intesity: 0\n"
             "changes: 0\n"
             "Average change in intensity: 0\n"
             "Peak Intensity: 0\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = immersa(c.args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
    }
}

using XmlDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

std::string attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const std::string text = value == nullptr ? "" : reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

std::string textOf(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    const std::string text = content == nullptr ? "" : reinterpret_cast<const char*>(content);
    xmlFree(content);
    return text;
}

void collectElements(xmlNode* node, const std::string& name, std::vector<xmlNode*>& found) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            if (name == reinterpret_cast<const char*>(node->name)) {
                found.push_back(node);
            }
            collectElements(node->children, name, found);
        }
    }
}

struct Point {
    double time;
    double intensity;
};

bool passesThrough(const std::vector<Point>& line, double time, double intensity) {
    for (const Point& point : line) {
        // Pixels are written to a hundredth: a few thousandths of a second or intensity.
        if (std::fabs(point.time - time) < 1e-3 && std::fabs(point.intensity - intensity) < 1e-3) {
            return true;
        }
    }
    return false;
}

// A chart axis as its labels give it: value = first + (pixel - firstPixel) * perPixel.
struct LabelledAxis {
    double firstPixel = 0;
    double first = 0;
    double perPixel = 0;

    double valueAt(double pixel) const { return first + (pixel - firstPixel) * perPixel; }
};

// From the first and the last label of the group of that class, each at its tick's coordinate.
LabelledAxis readAxis(xmlNode* root, const std::string& groupClass, const char* coordinate) {
    std::vector<xmlNode*> groups;
    collectElements(root, "g", groups);
    std::vector<xmlNode*> labels;
    for (xmlNode* group : groups) {
        if (attribute(group, "class") == groupClass) {
            collectElements(group->children, "text", labels);
        }
    }
    LabelledAxis axis;
    EXPECT_GE(labels.size(), 2u) << groupClass;
    if (labels.size() < 2) {
        return axis;
    }
    const double firstPixel = std::stod(attribute(labels.front(), coordinate));
    const double lastPixel = std::stod(attribute(labels.back(), coordinate));
    axis.firstPixel = firstPixel;
    axis.first = std::stod(textOf(labels.front()));
    axis.perPixel = (std::stod(textOf(labels.back())) - axis.first) / (lastPixel - firstPixel);
    return axis;
}

struct Plot {
    std::map<std::string, std::vector<Point>> lines;  // by legend name, in media time and intensity
    std::vector<std::string> texts;
};

// Parses the file as XML (a document that is not well-formed gives no document), then reads each
// polyline against the chart's own axis labels.
Plot readPlot(const std::string& path) {
    Plot plot;
    const XmlDocument doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    EXPECT_NE(doc, nullptr) << path << " is not well-formed XML";
    if (doc == nullptr) {
        return plot;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), "http://www.w3.org/2000/svg");
    const LabelledAxis time = readAxis(root, "time-labels", "x");
    const LabelledAxis intensity = readAxis(root, "intensity-labels", "y");
    std::vector<xmlNode*> polylines;
    collectElements(root, "polyline", polylines);
    for (xmlNode* polyline : polylines) {
        std::vector<Point>& line = plot.lines[attribute(polyline, "data-line")];
        const std::string points = attribute(polyline, "points");
        const char* cursor = points.c_str();
        while (*cursor != '\0') {
            char* end = nullptr;
            const double x = std::strtod(cursor, &end);
            EXPECT_EQ(*end, ',') << points;
            const double y = std::strtod(end + 1, &end);
            line.push_back({time.valueAt(x), intensity.valueAt(y)});
            cursor = end;
            while (*cursor == ' ') {
                ++cursor;
            }
        }
    }
    std::vector<xmlNode*> texts;
    collectElements(root, "text", texts);
    for (xmlNode* text : texts) {
        plot.texts.push_back(textOf(text));
    }
    return plot;
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(AnalyzeCommand, PlotIsAnSvgLineChartWithOneLinePerKindThroughThePiecesEnds) {
    const TempDirectory directory;
    const std::string svg = directory.path() + "/both-kinds.svg";
    const ProcessResult run = immersa({"analyze", "--plot", svg, kData + "both-kinds.xml"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Effect analysis of " + kData + "both-kinds.xml over 12 s\n" +
                           kBothKindsReport + "Plot written to " + svg + "\n");

    const Plot plot = readPlot(svg);
    ASSERT_EQ(plot.lines.size(), 2u);
    const std::vector<Point>& wind = plot.lines.at("Wind");
    const std::vector<Point>& vibration = plot.lines.at("Vibration");
    const Point windEnds[] = {{0, 1}, {2, 1}, {4, 0}, {5, 0}, {7, 0.4}, {8, 0.4}};
    for (const Point& end : windEnds) {
        EXPECT_TRUE(passesThrough(wind, end.time, end.intensity))
            << end.time << "," << end.intensity;
    }
    const Point vibrationEnds[] = {{0, 0.5}, {2, 0.5}, {3, 0.8}, {4, 0.8}};
    for (const Point& end : vibrationEnds) {
        EXPECT_TRUE(passesThrough(vibration, end.time, end.intensity))
            << end.time << "," << end.intensity;
    }
    // Silence between and after the pieces, up to the end of the media.
    EXPECT_TRUE(passesThrough(vibration, 2, 0));
    EXPECT_TRUE(passesThrough(vibration, 3, 0));
    for (const std::vector<Point>* line : {&wind, &vibration}) {
        EXPECT_NEAR(line->back().time, 12, 1e-3);
        EXPECT_NEAR(line->back().intensity, 0, 1e-3);
    }

    for (const char* text : {"media time (s)", "intensity (1 = 100 %)", "0", "6", "12", "0.4", "1",
                             "Wind", "Vibration"}) {
        EXPECT_TRUE(contains(plot.texts, text)) << text;
    }
}

TEST(AnalyzeCommand, OverlappingFadesAreDrawnForwardInTime) {
    const TempDirectory directory;
    const std::string svg = directory.path() + "/overlap.svg";
    const ProcessResult run = immersa({"analyze", "--plot", svg, kData + "overlapping-fades.xml"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    const Plot plot = readPlot(svg);
    ASSERT_EQ(plot.lines.count("Wind"), 1u);
    const std::vector<Point>& wind = plot.lines.at("Wind");
    for (std::size_t i = 1; i < wind.size(); ++i) {
        EXPECT_GE(wind[i].time, wind[i - 1].time) << "point " << i;
    }
    // The first fade is cut where the second begins, from the level the first aims at.
    EXPECT_TRUE(passesThrough(wind, 2, 0.5));
    EXPECT_TRUE(passesThrough(wind, 2, 1));
    EXPECT_TRUE(passesThrough(wind, 4, 0.2));
    EXPECT_TRUE(passesThrough(wind, 6, 0.2));
    // A kind without effects still has its line, flat at 0.
    ASSERT_EQ(plot.lines.count("Vibration (no effects)"), 1u);
    for (const Point& point : plot.lines.at("Vibration (no effects)")) {
        EXPECT_NEAR(point.intensity, 0, 1e-3);
    }
}

TEST(AnalyzeCommand, NothingReadExitsWithOneAndWritesNoPlot) {
    const TempDirectory directory;
    const std::string svg = directory.path() + "/none.svg";
    const ProcessResult run = immersa({"analyze", "--plot", svg, "/nonexistent/scene.xml"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err,
              "Unable to open /nonexistent/scene.xml\n"
              "immersa analyze: no effects could be read from /nonexistent/scene.xml\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(svg));
}

TEST(AnalyzeCommand, PlotThatCannotBeWrittenExitsWithOneAfterTheReport) {
    const ProcessResult run =
        immersa({"analyze", "--plot", "/nonexistent/plots/p.svg", kData + "both-kinds.xml"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(
        run.err,
        "immersa analyze: cannot write /nonexistent/plots/p.svg: No such file or directory\n");
    EXPECT_EQ(run.out,
              "Effect analysis of " + kData + "both-kinds.xml over 12 s\n" + kBothKindsReport);
}

TEST(AnalyzeCommand, BadArgumentsPrintUsageAndExitWithTwo) {
    // A copy, so that a plot written over the description could never touch the fixture.
    const TempDirectory directory;
    const std::string scene = directory.write("scene.xml", readFileBytes(kData + "wind-hold.xml"));
    const std::string sameScene = directory.path() + "/./scene.xml";
    const std::vector<std::vector<std::string>> cases = {
        {"analyze"},
        {"analyze", scene, scene},
        {"analyze", "--duration", "0", scene},
        {"analyze", "--duration", "-3", scene},
        {"analyze", "--duration", "2.5", scene},
        {"analyze", "--duration", "ten", scene},
        {"analyze", "--duration", "", scene},
        {"analyze", "--duration", "4294967296", scene},
        {"analyze", "--duration", "5", "--duration", "6", scene},
        {"analyze", scene, "--duration"},
        {"analyze", "--plot", "", scene},
        {"analyze", "--plot", scene, scene},
        {"analyze", "--plot", sameScene, scene},
        {"analyze", "--plott", "p.svg", scene},
    };
    for (const auto& args : cases) {
        const ProcessResult run = immersa(args);
        EXPECT_EQ(run.exitStatus, 2) << testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: immersa analyze"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(readFileBytes(scene), readFileBytes(kData + "wind-hold.xml"));

    const ProcessResult zero = immersa({"analyze", "--duration", "0", scene});
    EXPECT_EQ(zero.err.substr(0, zero.err.find('\n')),
              "immersa analyze: --duration needs a whole number of seconds greater than 0, not 0");

    const ProcessResult help = immersa({"analyze", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind("usage: immersa analyze", 0), 0u) << help.out;
    EXPECT_NE(immersa({"--help"}).out.find("  analyze "), std::string::npos);
}

}  // namespace
