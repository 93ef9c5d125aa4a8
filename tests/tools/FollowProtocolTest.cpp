// What the follower reads: mpv's JSON lines, and the names of the descriptions beside a video.
#include "JsonReader.h"
#include "SidecarDescription.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

namespace {

using immersa::tool::JsonValue;
using immersa::tool::readJson;

TEST(FollowProtocol, ReadsMpvsEventsAndReplies) {
    JsonValue value;
    ASSERT_EQ(
        readJson(R"({"event":"property-change","id":1,"name":"time-pos","data":2.560000})", value),
        "");
    EXPECT_EQ(value["event"].text, "property-change");
    EXPECT_EQ(value["data"].number, 2.56);
    EXPECT_TRUE(value["missing"].isNull());

    ASSERT_EQ(readJson(R"( {"data":"/films/\u00e9t\u00e9 \ud83c\udf1e.mkv","request_id":7,)"
                       R"("error":"success","list":[true,false,null,-1.5e2]} )",
                       value),
              "");
    EXPECT_EQ(value["data"].text, "/films/\xc3\xa9t\xc3\xa9 \xf0\x9f\x8c\x9e.mkv");
    EXPECT_EQ(value["request_id"].number, 7.0);
    ASSERT_EQ(value["list"].items.size(), 4u);
    EXPECT_TRUE(value["list"].items[0].boolean);
    EXPECT_TRUE(value["list"].items[2].isNull());
    EXPECT_EQ(value["list"].items[3].number, -150.0);
}

TEST(FollowProtocol, RefusesWhatIsNotJsonWithoutTouchingTheValue) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "unexpected end"},
        {"{\"a\":1", "unexpected end"},
        {"{\"a\":1}x", "unexpected 'x' at byte 7"},
        {"[01]", "unexpected '1' at byte 2"},
        {"[1.]", "bad number at byte 1"},
        {"\"tab\there\"", "control character in a string at byte 4"},
        {"\"\\ud800\"", "lone surrogate in a string"},
        {"\"\\x\"", "unknown escape \\x"},
        {"[1e999]", "number out of range at byte 1"},
        {std::string(100, '['), "nesting deeper than 64 levels"},
        {"PNG\x89\x01", "unexpected 'P' at byte 0"},
    };
    for (const auto& [text, problem] : cases) {
        JsonValue value;
        value.number = 42;
        EXPECT_EQ(readJson(text, value), problem) << text;
        EXPECT_EQ(value.number, 42) << text;
    }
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

}  // namespace
