// `immersa check`, run as a separate process: its lines, its JSON and its exit statuses.
#include "support/LocalServers.h"
#include "support/ProcessRun.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using immersa::test::ProcessResult;
using immersa::test::runProcess;

ProcessResult immersa(std::vector<std::string> args) {
    args.insert(args.begin(), IMMERSA_TOOL_PATH);
    return runProcess(args);
}

const std::string kData = IMMERSA_TEST_DATA_DIR;
const std::string kExamples = IMMERSA_EXAMPLES_DIR;

TEST(CheckCommand, EveryExamplePasses) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
        const std::string path = entry.path().string();
        const std::string extension = entry.path().extension().string();
        if (extension != ".xml" && extension != ".txt") {
            continue;
        }
        std::vector<std::string> args = {"check"};
        if (extension == ".txt") {
            args.push_back("--preload");
        }
        args.push_back(path);
        const ProcessResult run = immersa(args);
        EXPECT_EQ(run.exitStatus, 0) << path << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(", no problem\n"), std::string::npos) << run.out;
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

TEST(CheckCommand, ProblemsAreFileLineSentenceAndExitOne) {
    immersa::test::TempDirectory dir;
    const std::string path = dir.write(
        "typo.xml",
        "<SEM timeScale=\"10\">\n"
        "  <Effect type=\"WindType\" pts=\"10\" activate=\"true\" intensity_value=\"5\"/>\n"
        "  <Effect type=\"WindType\" pts=\"950\" activate=\"true\"/>\n"
        "</SEM>\n");
    const ProcessResult run = immersa({"check", "--video-length", "90", path});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out,
              path + ":2: intensity_value: did you mean intensity-value?\n" + path +
                  ":3: the effect starts at 95.0 s, after the end of the video (90.0 s)\n");
    EXPECT_EQ(run.err, "");
}

TEST(CheckCommand, ADocumentThatDoesNotParseExitsOne) {
    const ProcessResult run = immersa({"check", kData + "/sem/truncated.xml"});
    EXPECT_EQ(run.exitStatus, 1) << run.out;
    EXPECT_NE(run.out.find("the document does not parse"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");  // the reader's own lines go into the check, not around it
}

TEST(CheckCommand, JsonCarriesEveryProblemWithItsLine) {
    immersa::test::TempDirectory dir;
    const std::string path =
        dir.write("two.xml",
                  "<SEM>\n<Effect type=\"Fog\" pts=\"1\" activate=\"true\"/>\n"
                  "<Effect type=\"FogType\" pts=\"x\" activate=\"true\"/>\n</SEM>\n");
    const ProcessResult run = immersa({"check", "--json", path});
    EXPECT_EQ(run.exitStatus, 1);
    const ProcessResult read =
        runProcess({"python3", "-c",
                    "import json, sys\n"
                    "d = json.load(sys.stdin)\n"
                    "print(d['parsed'], d['effects'])\n"
                    "for p in d['problems']: print(p['line'], p['message'])\n"},
                   run.out);
    EXPECT_EQ(read.exitStatus, 0) << read.err << run.out;
    EXPECT_EQ(read.out,
              "True 2\n2 unknown effect type \"Fog\": did you mean FogType?\n"
              "3 pts \"x\" is not a whole number of ticks; it is read as 0\n");
}

TEST(CheckCommand, ChecksADescriptionOnAWebServerAsALoadFetchesIt) {
    immersa::test::PythonFolderServer server(kData + "/http");
    const std::string base = server.origin() + "/master/";
    const ProcessResult direct = immersa({"check", base, "action.xml"});
    EXPECT_EQ(direct.exitStatus, 0) << direct.out << direct.err;
    // (the library's HTTP client writes a line of its own before)
    EXPECT_NE(direct.out.find(base + "action.xml: 3 effects, no problem\n"), std::string::npos)
        << direct.out;
    const ProcessResult listed = immersa({"check", "--list", base, "action"});
    EXPECT_EQ(listed.exitStatus, 0) << listed.out << listed.err;
    const ProcessResult missing = immersa({"check", base, "nothing.xml"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("HTTP - Client: " + base + "nothing.xml"), std::string::npos)
        << missing.err;
}

TEST(CheckCommand, BadArgumentsExitTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check"},
          {"check", "a.xml", "b.xml"},
          {"check", "--video-length", "abc", "a.xml"},
          {"check", "--video-length", "-3", "a.xml"},
          {"check", "--list", "a.xml"},
          {"check", "--preload", "http://127.0.0.1:1/", "a.xml"},
          {"check", "--frobnicate", "a.xml"}}) {
        const ProcessResult run = immersa(args);
        EXPECT_EQ(run.exitStatus, 2) << args.back();
        EXPECT_EQ(run.err.rfind("immersa check: ", 0), 0u) << run.err;
    }
}

TEST(CheckCommand, AMissingFileIsOneLineAndExitOne) {
    const ProcessResult run = immersa({"check", "/nonexistent/description.xml"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "/nonexistent/description.xml: cannot open /nonexistent/description.xml\n");
}

}  // namespace
