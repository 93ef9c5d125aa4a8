// `immersa inspect`, run as a separate process the way users run it.
#include "support/LocalServers.h"
#include "support/ProcessRun.h"

#include <gtest/gtest.h>

namespace {

using immersa::test::ProcessResult;
using immersa::test::runProcess;

ProcessResult immersa(std::vector<std::string> args) {
    args.insert(args.begin(), IMMERSA_TOOL_PATH);
    return runProcess(args);
}

const std::string kData = IMMERSA_TEST_DATA_DIR;
const std::string kExamples = IMMERSA_EXAMPLES_DIR;

TEST(InspectCommand, PrintsTheDocumentFactsAndAnAlignedTableSortedByTime) {
    const ProcessResult run = immersa({"inspect", kData + "/sem/groups-and-order.xml"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Description:  " + kData +
                           "/sem/groups-and-order.xml (SEM document)\n"
                           "Time scale:   90 ticks per second\n"
                           "Auto colour:  not requested\n"
                           "Effects:      5\n"
                           "\n"
                           "TIME  KIND       ATTRIBUTES\n"
                           "none  Fog        activate=true\n"
                           " 1.0  Light      color=#0000FF\n"
                           " 2.0  Wind       duration=1.0 fade=0.5\n"
                           " 5.0  Light      color=#FF0000\n"
                           "10.0  Vibration  intensity-value=50\n");
}

TEST(InspectCommand, JsonIsValidAndCarriesEveryEffect) {
    const ProcessResult run = immersa({"inspect", "--json", kExamples + "/sunset-autocolor.xml"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const ProcessResult check =
        runProcess({"python3", "-c",
                    "import json, sys\n"
                    "d = json.load(sys.stdin)\n"
                    "e = d['effects']\n"
                    "print(d['format'], d['timeScale'], d['autoColor'], len(e))\n"
                    "print(e[0]['time'], e[0]['kind'], e[0]['kindName'], "
                    "e[0]['attributes']['autoExtraction'])\n"
                    "print(e[1]['time'], e[1]['kindName'], e[1]['attributes']['fade'])\n"},
                   run.out);
    EXPECT_EQ(check.exitStatus, 0) << check.err << run.out;
    EXPECT_EQ(check.out, "sem 90000 True 4\n0.0 6 Light visual\n5.0 Wind 3.0\n");
}

TEST(InspectCommand, JsonShowsUntimedEffectsAsNullAndEscapesText) {
    const ProcessResult run = immersa({"inspect", "--json", kData + "/sem/groups-and-order.xml"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("{\"time\": null, \"kind\": 7, \"kindName\": \"Fog\""),
              std::string::npos)
        << run.out;
}

TEST(InspectCommand, ReadsPreloaderFilesWithPreload) {
    const ProcessResult run =
        immersa({"inspect", "--preload", kExamples + "/campfire-colours.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("(pre-loader file)\nTime scale:   25 ticks per second\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(" 2.0  Light  activate=true color=#7A3B12 "
                           "location=urn:mpeg:mpeg-v:01-SI-LocationCS-NS:*\n"),
              std::string::npos)
        << run.out;
}

TEST(InspectCommand, NoEffectsExitsWithOneAndKeepsTheReadersMessage) {
    const ProcessResult missing = immersa({"inspect", "/nonexistent/scene.xml"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "Unable to open /nonexistent/scene.xml\n");
    EXPECT_NE(missing.out.find("Effects:      0\n"), std::string::npos) << missing.out;

    const ProcessResult json = immersa({"inspect", "--json", "--preload", "/nonexistent/c.txt"});
    EXPECT_EQ(json.exitStatus, 1);
    EXPECT_NE(json.out.find("\"effects\": []"), std::string::npos) << json.out;
}

TEST(InspectCommand, ReadsADescriptionFromAWebServerDirectlyOrFromItsListing) {
    immersa::test::PythonFolderServer server(kData + "/http");
    const std::string base = server.origin() + "/master/";
    const ProcessResult direct = immersa({"inspect", base, "action.xml"});
    EXPECT_EQ(direct.exitStatus, 0) << direct.err;
    EXPECT_NE(direct.out.find("Description:  " + base +
                              "action.xml (SEM document)\n"
                              "Time scale:   90000 ticks per second\n"),
              std::string::npos)
        << direct.out;
    EXPECT_NE(direct.out.find(" 2.0  Vibration  activate=true intensity-value=30\n"),
              std::string::npos)
        << direct.out;

    const ProcessResult listed = immersa({"inspect", "--list", "--json", base, "cut"});
    EXPECT_EQ(listed.exitStatus, 0) << listed.err;
    EXPECT_NE(listed.out.find("\"timeScale\": 1,"), std::string::npos) << listed.out;

    const ProcessResult missing = immersa({"inspect", base, "nothing.xml"});
    EXPECT_EQ(missing.exitStatus, 1);
}

TEST(InspectCommand, BadArgumentsPrintUsageAndExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"inspect"},
        {"inspect", "a.xml", "b.xml"},
        {"inspect", "--jsno", "a.xml"},
        {"inspect", "--json", "--json", "a.xml"},
        {"inspect", "http://127.0.0.1/master/"},
        {"inspect", "--preload", "http://127.0.0.1/master/", "a.txt"},
        {"inspect", "--list", "a.xml"},
        {"play-everything"},
    };
    for (const auto& args : cases) {
        const ProcessResult run = immersa(args);
        EXPECT_EQ(run.exitStatus, 2) << testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: immersa"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    const ProcessResult help = immersa({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("inspect"), std::string::npos);
}

}  // namespace
