// The view's server read by a plain HTTP client: the page's three files and nothing else, the
// stream's messages (one frame each, valid JSON, 20 a second or more), an address that cannot be
// bound, and an end with a client still reading.
#include "ViewFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace immersa::test {
namespace {

using nlohmann::json;

struct PathCase {
    const char* path;
    int status;
    const char* contentType;  // its start; "" for a refused path
};

TEST(ViewServer, ServesThePageAndTheStreamAndNothingElse) {
    ViewRoom room;
    ASSERT_TRUE(room.started());
    ASSERT_NE(room.view().port(), 0);
    httplib::Client client("127.0.0.1", room.view().port());
    const PathCase cases[] = {
        {"/", 200, "text/html"},
        {"/view.css", 200, "text/css"},
        {"/view.js", 200, "text/javascript"},
        {"/index.html", 404, ""},
        {"/stream/", 404, ""},
        {"/room.json", 404, ""},
        {"/../../etc/passwd", 404, ""},
        {"/view.js?x=1", 200, "text/javascript"},
        {"/%2e%2e/etc/passwd", 404, ""},
    };
    for (const PathCase& c : cases) {
        const auto result = client.Get(c.path);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(result->get_header_value("Content-Type").rfind(c.contentType, 0), 0u)
                << c.path;
        }
    }
    // A name that is not loopback's (a rebound DNS name) gets nothing.
    for (const char* host : {"attacker.example", "attacker.example:80", "127.0.0.1.evil:1"}) {
        const auto result = client.Get("/", {{"Host", host}});
        ASSERT_TRUE(result) << host;
        EXPECT_EQ(result->status, 403) << host;
        EXPECT_EQ(client.Get("/stream", {{"Host", host}})->status, 403) << host;
    }
    httplib::Client byName("localhost", room.view().port());
    const auto named = byName.Get("/");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->status, 200);
    // Nothing changes the room: no method but GET is served.
    for (const char* path : {"/", "/stream"}) {
        const auto posted = client.Post(path, "on", "text/plain");
        ASSERT_TRUE(posted);
        EXPECT_GE(posted->status, 400) << path;
    }
}

TEST(ViewServer, TheStreamSendsTheRoomThenOneFramePerMessageAtTwentyHertzOrMore) {
    ViewRoom room;
    ASSERT_TRUE(room.started());
    room.tick(1.5);
    httplib::Client client("127.0.0.1", room.view().port());
    std::string received;
    const auto start = std::chrono::steady_clock::now();
    const auto second = start + std::chrono::seconds(1);
    client.Get("/stream", [&](const char* data, std::size_t size) {
        received.append(data, size);
        return std::chrono::steady_clock::now() < second;
    });
    // "event: room" once, then messages of one "data:" line each, split by blank lines.
    std::vector<std::string> messages;
    std::size_t at = 0;
    for (std::size_t end; (end = received.find("\n\n", at)) != std::string::npos; at = end + 2) {
        messages.push_back(received.substr(at, end - at));
    }
    ASSERT_FALSE(messages.empty());
    ASSERT_EQ(messages[0].rfind("event: room\ndata: ", 0), 0u) << messages[0];
    const json devices = json::parse(messages[0].substr(18))["devices"];
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0]["name"], "par-left");
    EXPECT_EQ(devices[2]["relay"], true);
    int frames = 0;
    for (std::size_t i = 1; i < messages.size(); ++i) {
        ASSERT_EQ(messages[i].rfind("data: ", 0), 0u) << messages[i];
        ASSERT_EQ(messages[i].find('\n'), std::string::npos) << "one line per frame";
        const json frame = json::parse(messages[i].substr(6));
        ASSERT_EQ(frame["devices"].size(), 3u);
        if (frame["started"] == true) {
            EXPECT_NEAR(frame["mediaTime"].get<double>(), 1.6, 0.101);
            EXPECT_EQ(frame["devices"][0]["colour"], "#ff0000");
            EXPECT_DOUBLE_EQ(frame["devices"][0]["level"].get<double>(), 0.5);
            EXPECT_EQ(frame["devices"][0]["effect"]["id"], "#1");
        }
        ++frames;
    }
    EXPECT_GE(frames, 20);
}

TEST(ViewServer, AnAddressInUseIsOneMessageAndTheRoomPlaysOn) {
    ViewRoom first;
    ASSERT_TRUE(first.started());
    room::Patch patch = viewPatch();
    patch.view.port = static_cast<std::uint16_t>(first.view().port());
    ViewRoom second(patch);
    EXPECT_TRUE(second.started());
    EXPECT_TRUE(second.loop().running());
    EXPECT_EQ(second.view().port(), 0);
    const std::vector<std::string> problems = second.problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("the view cannot listen on 127.0.0.1:" +
                               std::to_string(first.view().port())),
              std::string::npos)
        << problems[0];
}

TEST(ViewServer, EndsWhileAClientStillReadsTheStream) {
    auto room = std::make_unique<ViewRoom>();
    ASSERT_TRUE(room->started());
    const int port = room->view().port();
    std::thread reader([port] {
        httplib::Client client("127.0.0.1", port);
        client.Get("/stream", [](const char*, std::size_t) { return true; });
    });
    while (room->view().openStreams() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    room.reset();  // stops the loop, then the server, with the stream open
    reader.join();
}

TEST(ViewServer, OpenedAndDestroyedAtOnceNeverHangs) {
    const room::Patch patch = viewPatch();
    for (int i = 0; i < 200; ++i) {
        room::ViewOutput view(patch, [](const std::string&) {});
        std::string error;
        ASSERT_TRUE(view.open(error));
        ASSERT_NE(view.port(), 0);
    }
}

}  // namespace
}  // namespace immersa::test
