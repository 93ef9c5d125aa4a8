// What the follower reads: mpv's JSON lines, and the names of the descriptions beside a video;
// and what it writes: numbers whatever the locale, player text escaped for the terminal.
#include "media/FrameDecoder.h"
#include "media/SidecarDescription.h"
#include "platform/ChildProcess.h"
#include "players/PlayerJson.h"
#include "text/NumberText.h"
#include "text/TerminalText.h"

#include "support/InstallationFolder.h"
#include "support/ProcessRun.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

namespace {

using immersa::tool::Json;
using immersa::tool::member;
using immersa::tool::readPlayerJson;
using immersa::tool::textOf;

TEST(FollowProtocol, ReadsMpvsEventsAndReplies) {
    Json value =
        readPlayerJson(R"({"event":"property-change","id":1,"name":"time-pos","data":2.560000})");
    EXPECT_EQ(textOf(member(value, "event")), "property-change");
    EXPECT_EQ(member(value, "data"), 2.56);
    EXPECT_TRUE(member(value, "missing").is_null());
    EXPECT_EQ(textOf(member(value, "data")), "") << "a number has no text";

    value =
        readPlayerJson(R"( {"data":"/films/\u00e9t\u00e9 \ud83c\udf1e\u001b.mkv","request_id":7,)"
                       R"("error":"success","list":[true,false,null,-1.5e2]} )");
    EXPECT_EQ(textOf(member(value, "data")), "/films/\xc3\xa9t\xc3\xa9 \xf0\x9f\x8c\x9e\x1b.mkv");
    EXPECT_EQ(member(value, "request_id"), 7);
    EXPECT_EQ(member(value, "list"), Json::array({true, false, nullptr, -150.0}));
    EXPECT_TRUE(member(member(value, "list"), "0").is_null()) << "an array has no members";
}

std::string nested(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

TEST(FollowProtocol, RefusesWhatIsNotJsonAndWhatNestsTooDeep) {
    const std::string refused[] = {
        "",
        "{\"a\":1",
        "{\"a\":1}x",
        "{\"a\":1}\n{\"b\":2}",
        "[01]",
        "[1.]",
        "\"tab\there\"",
        "\"\\ud800\"",
        "\"\\x\"",
        "[1e999]",
        "{\"a\":1} // a comment",
        "PNG\x89\x01",
        "{\"a\":1}\xff",
        "[\"a\",\xe9]",
        nested(immersa::tool::kMaxPlayerJsonDepth + 1),
        "{\"a\":" + nested(immersa::tool::kMaxPlayerJsonDepth) + "}",
        // deep enough to overflow the stack of a reader that recursed on it
        std::string(1 << 20, '['),
    };
    for (const std::string& text : refused) {
        EXPECT_TRUE(readPlayerJson(text).is_discarded()) << text.substr(0, 80);
    }
    const Json deepest = readPlayerJson(nested(immersa::tool::kMaxPlayerJsonDepth));
    ASSERT_TRUE(deepest.is_array());
    EXPECT_FALSE(readPlayerJson("{\"a\":" + nested(immersa::tool::kMaxPlayerJsonDepth - 1) + "}")
                     .is_discarded());
}

// mpv writes a file name as its bytes, UTF-8 or not (it escapes only quotes, backslashes and
// control bytes): the follower must get those bytes back to find the file and its description.
TEST(FollowProtocol, AFileNameThatIsNotUtf8ComesBackWithItsOwnBytes) {
    const std::string names[] = {
        "/films/caf\xe9.mkv",                 // Latin-1
        "\xff\xfe\x80\xbf",                   // stray bytes, the highest and lowest
        "cut \xc3",                           // a sequence cut short
        "\xc0\xaf \xed\xa0\x80",              // an overlong form, a surrogate
        "\xf4\x8f\xbf\xbf \xf4\x8f\xbe\x80",  // real characters of the stand-ins' range
        "\xf4\x8f\xbe\xe9",                   // a stand-in cut short by a Latin-1 byte
        "\xc3\xa9t\xc3\xa9 \xe9t\xe9",        // UTF-8 and Latin-1 in one name
    };
    for (const std::string& name : names) {
        const Json value =
            readPlayerJson(R"({"event":"property-change","name":"path","data":")" + name + R"("})");
        EXPECT_EQ(textOf(member(value, "data")), name) << immersa::tool::terminalText(name);
        EXPECT_EQ(textOf(member(value, "name")), "path");
    }
    // strings inside arrays and objects too, and member names
    const Json list = readPlayerJson("[\"\xe9\",{\"a\":\"\xe9\",\"caf\xe9\":1}]");
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(textOf(list[0]), "\xe9");
    EXPECT_EQ(textOf(member(list[1], "a")), "\xe9");
    EXPECT_EQ(member(list[1], "caf\xe9"), 1);
}

TEST(FollowProtocol, TheDescriptionBesideAVideoIsFoundByItsName) {
    using immersa::tool::sidecarCandidates;
    EXPECT_EQ(
        sidecarCandidates("/films/movie.mkv"),
        (std::vector<std::string>{"/films/movie.sem.xml", "/films/movie.xml", "/films/movie.txt"}));
    EXPECT_EQ(sidecarCandidates("/films/movie.part1.mp4")[0], "/films/movie.part1.sem.xml");
    EXPECT_EQ(sidecarCandidates("/films/movie")[1], "/films/movie.xml");

    immersa::test::TempDirectory folder;
    const std::string video = folder.path() + "/movie.mkv";
    EXPECT_EQ(immersa::tool::findSidecar(video).path, "");
    folder.write("movie.txt", "");
    EXPECT_EQ(immersa::tool::findSidecar(video).path, folder.path() + "/movie.txt");
    EXPECT_TRUE(immersa::tool::findSidecar(video).preload);
    folder.write("movie.xml", "");
    folder.write("movie.sem.xml", "");
    EXPECT_EQ(immersa::tool::findSidecar(video).path, folder.path() + "/movie.sem.xml");
    EXPECT_FALSE(immersa::tool::findSidecar(video).preload);
}

TEST(FollowProtocol, MpvsPathIsTakenRelativeToItsWorkingFolder) {
    using immersa::tool::localVideoPath;
    const std::string cases[][3] = {
        {"movie.mkv", "/home/ana", "/home/ana/movie.mkv"},
        {"films/movie.mkv", "/home/ana", "/home/ana/films/movie.mkv"},
        {"/films/movie.mkv", "/home/ana", "/films/movie.mkv"},
        {"file:///films/movie.mkv", "/home/ana", "/films/movie.mkv"},
        {"https://example.org/movie.mkv", "/home/ana", ""},
        {"-", "/home/ana", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localVideoPath(c[0], c[1]), c[2]) << c[0];
    }
}

TEST(FollowProtocol, PlayerTextReachesTheTerminalWithItsControlBytesEscaped) {
    using immersa::tool::terminalText;
    const std::pair<std::string, std::string> cases[] = {
        {"/films/storm.mkv", "/films/storm.mkv"},
        {"/films/\xc3\xa9t\xc3\xa9 \xf0\x9f\x8c\x9e.mkv",
         "/films/\xc3\xa9t\xc3\xa9 \xf0\x9f\x8c\x9e.mkv"},
        // a window title, a colour, a forged line
        {"a\x1b]0;owned\x07"
         "b\x1b[31mc\rFollowing mpv: x\n",
         "a\\x1b]0;owned\\x07b\\x1b[31mc\\x0dFollowing mpv: x\\x0a"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
        // C1 controls (U+009B is a one-character ESC [), stray and cut-short bytes
        {"c1\xc2\x9b"
         "31m \xc2\xa0",
         "c1\\xc2\\x9b"
         "31m \xc2\xa0"},
        {"bad\xff\xc3", "bad\\xff\\xc3"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(terminalText(text), shown) << shown;
    }
    EXPECT_EQ(terminalText("say \"a\\b\"", "\"\\"), "say \\\"a\\\\b\\\"");
}

// A locale that writes "1,5", made from the system's locale sources into a folder of the test's
// own (LOCPATH), as a plug-in could set one for the whole process.
class CommaLocale {
  public:
    CommaLocale() {
        const immersa::test::ProcessResult made = immersa::test::runProcess(
            {"localedef", "-i", "de_DE", "-f", "UTF-8", folder_.path() + "/de_DE.UTF-8"});
        if (made.exitStatus == 0) {
            locpath_ =
                std::make_unique<immersa::test::ScopedEnvironment>("LOCPATH", folder_.path());
            active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }

    bool active() const { return active_; }

  private:
    immersa::test::TempDirectory folder_;
    std::unique_ptr<immersa::test::ScopedEnvironment> locpath_;
    bool active_ = false;
};

TEST(FollowProtocol, NumbersReadAndWriteWithAPointInALocaleThatUsesAComma) {
    CommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "no de_DE locale could be made (localedef and the locales sources)";
    }
    char written[16];
    std::snprintf(written, sizeof written, "%.1f", 1.5);
    ASSERT_EQ(std::string(written), "1,5") << "the locale is not in force";

    EXPECT_EQ(member(readPlayerJson(R"({"data":2.560000})"), "data"), 2.56);

    double offset = 0.0;
    EXPECT_TRUE(immersa::tool::readDecimal("-0.25", offset));
    EXPECT_EQ(offset, -0.25);
    EXPECT_FALSE(immersa::tool::readDecimal("0,25", offset));

    const immersa::tool::FrameDecoder decoder("ffmpeg", 160, 90);
    const std::vector<std::string> argv = decoder.commandLine("film.mkv", 25.0, 10);
    const auto seek = std::find(argv.begin(), argv.end(), "-ss");
    ASSERT_NE(seek, argv.end());
    EXPECT_EQ(*(seek + 1), "0.380000");
    EXPECT_EQ(immersa::tool::fixedDecimal(2.46, 1), "2.5");
}

TEST(FollowProtocol, DecimalNumbersAreReadWholeOrNotAtAll) {
    const std::pair<std::string, double> good[] = {
        {"2.5", 2.5}, {"-0.5", -0.5}, {"+1", 1.0}, {"1e3", 1000.0}, {".5", 0.5}};
    for (const auto& [text, expected] : good) {
        double value = 0.0;
        EXPECT_TRUE(immersa::tool::readDecimal(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    for (const char* text :
         {"", " 1", "1 ", "1,5", "+-1", "++1", "inf", "nan", "0x10", "1e999", "2.5s", "-"}) {
        double value = 42.0;
        EXPECT_FALSE(immersa::tool::readDecimal(text, value)) << text;
        EXPECT_EQ(value, 42.0) << text;
    }
}

// A program file beside the video (the current folder) is no program on PATH: only PATH's own
// folders are searched. The file is no program at all, so a search that finds it says so.
TEST(FollowProtocol, ProgramsAreLookedUpOnPathAndNeverInTheCurrentFolder) {
    immersa::test::TempDirectory here;
    for (const char* name : {"immersa-probe", "immersa-probe.exe"}) {
        here.write(name, "not a program");
    }
    immersa::test::TempDirectory emptyBin;
    immersa::test::ScopedWorkingDirectory inHere(here.path());
    const std::pair<std::string, bool> cases[] = {{emptyBin.path(), true}, {here.path(), false}};
    for (const auto& [path, notFoundExpected] : cases) {
        immersa::test::ScopedEnvironment onlyThere("PATH", path);
        bool notFound = !notFoundExpected;
        std::string problem;
        const auto child = immersa::tool::platform::ChildProcess::start(
            {"immersa-probe"}, immersa::tool::platform::ChildStream::Discard,
            immersa::tool::platform::ChildStream::Discard, notFound, problem);
        EXPECT_EQ(child, nullptr) << path;
        EXPECT_EQ(notFound, notFoundExpected) << path << ": " << problem;
        EXPECT_FALSE(problem.empty());
    }
}

}  // namespace
