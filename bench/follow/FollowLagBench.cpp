// How closely `immersa follow` keeps to mpv: a real headless mpv plays a generated video for a
// minute of wall time with a pause, seeks both ways and a speed change, while the follower drives a
// facade with the build tree's drivers and a second connection records every time-pos mpv
// reports. For each time handed to the facade, its distance to where mpv's playback was at that
// moment: the last reported time-pos, run on with the speed for at most a frame (from the report,
// or from the moment playback went on), since the follower and the recorder receive mpv's reports
// in either order. Hand-offs between a seek and
// mpv's report of where it landed are left out and measured as the seek's own delay.
//
// Run: IMMERSA=build/immersa build/bench/follow/follow_lag_bench [SECONDS]   (default 60), so
// that the facade calls include the build tree's drivers.
#include "platform/ChildProcess.h"
#include "platform/LocalSocket.h"
#include "players/Follower.h"
#include "players/mpv/MpvClient.h"
#include "players/mpv/MpvPlayer.h"

#include <immersa/Immersa.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using immersa::tool::Json;
using immersa::tool::MpvClient;
using immersa::tool::MpvMessage;
namespace platform = immersa::tool::platform;

constexpr double kFps = 25.0;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the recording connection saw, in order.
struct Report {
    double at;
    enum Kind { Position, Speed, Pause, Seek, Restart } kind;
    double value;
};

struct HandOff {
    double at;
    double time;
    bool jump;
};

// The part of the run the script is in, for the report.
struct Step {
    double at;  // seconds into the run
    Json command;
};

// Wall seconds into the run, command: a minute of watching with everything a viewer does.
std::vector<Step> script(double seconds) {
    const double s = seconds / 60.0;
    return {{0.0 * s, Json::array({"set_property", "pause", false})},
            {10.0 * s, Json::array({"set_property", "pause", true})},
            {13.0 * s, Json::array({"set_property", "pause", false})},
            {20.0 * s, Json::array({"seek", 40, "absolute"})},
            {28.0 * s, Json::array({"seek", 10, "absolute"})},
            {35.0 * s, Json::array({"set_property", "speed", 2.0})},
            {45.0 * s, Json::array({"set_property", "speed", 1.0})},
            {50.0 * s, Json::array({"seek", 5, "absolute"})},
            {60.0 * s, Json::array({"quit"})}};
}

std::unique_ptr<MpvClient> connectWhenReady(const std::string& socket) {
    std::string problem;
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (auto client = MpvClient::connect(socket, 2000, problem)) {
            return client;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "mpv did not open its socket: %s\n", problem.c_str());
    return nullptr;
}

void record(MpvClient& recorder, std::vector<Report>& reports) {
    recorder.observe("time-pos", 1);
    recorder.observe("speed", 2);
    recorder.observe("pause", 3);
    std::vector<MpvMessage> messages;
    std::vector<bool> ready;
    bool open = true;
    while (open) {
        platform::waitForInput({recorder.waitHandle()}, 1000, ready);
        messages.clear();
        open = recorder.readMessages(messages);
        const double at = now();
        for (const MpvMessage& message : messages) {
            const Json& data = immersa::tool::member(message.body, "data");
            const std::string& name =
                immersa::tool::textOf(immersa::tool::member(message.body, "name"));
            if (message.event == "seek") {
                reports.push_back({at, Report::Seek, 0});
            } else if (message.event == "playback-restart") {
                reports.push_back({at, Report::Restart, 0});
            } else if (message.event == "property-change" && name == "time-pos" &&
                       data.is_number()) {
                reports.push_back({at, Report::Position, data.get<double>()});
            } else if (message.event == "property-change" && name == "speed" && data.is_number()) {
                reports.push_back({at, Report::Speed, data.get<double>()});
            } else if (message.event == "property-change" && name == "pause" && data.is_boolean()) {
                reports.push_back({at, Report::Pause, data.get<bool>() ? 1.0 : 0.0});
            }
        }
    }
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

// A 25 fps test picture a little longer than the script ever plays, made once and kept.
std::string testVideo() {
    const std::string path =
        (std::filesystem::temp_directory_path() / "immersa-follow-lag-70s.mkv").string();
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        return path;
    }
    bool notFound = false;
    std::string problem;
    auto ffmpeg = platform::ChildProcess::start(
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
         "testsrc=size=320x240:rate=25:duration=70", "-c:v", "mpeg4", "-q:v", "5", path},
        platform::ChildStream::Inherit, platform::ChildStream::Inherit, notFound, problem);
    int status = -1;
    if (ffmpeg == nullptr || !ffmpeg->waitForExit(120000, status) || status != 0) {
        std::fprintf(stderr, "cannot make %s with ffmpeg: %s\n", path.c_str(), problem.c_str());
        return "";
    }
    return path;
}

// Where mpv's playback was at `at`, by the reports before it: the last position, run on with the
// speed for at most one frame while playing. False inside a seek (from mpv's seek event to its
// first position after the restart) or before any position.
bool playbackAt(const std::vector<Report>& reports, double at, double& position) {
    bool known = false, paused = true, seeking = false, restarted = false;
    double reported = 0.0, reportedAt = 0.0, speed = 1.0;
    for (const Report& report : reports) {
        if (report.at > at) {
            break;
        }
        switch (report.kind) {
            case Report::Position:
                if (seeking && restarted) {
                    seeking = false;
                }
                known = true;
                reported = report.value;
                reportedAt = report.at;
                break;
            case Report::Speed:
                if (!paused) {
                    reported += std::min((report.at - reportedAt) * speed, 1.0 / kFps);
                }
                reportedAt = report.at;
                speed = report.value;
                break;
            case Report::Pause:
                // playback runs on from the moment it goes on, not from the last report
                reportedAt = std::max(reportedAt, report.at);
                paused = report.value != 0.0;
                break;
            case Report::Seek:
                seeking = true;
                restarted = false;
                break;
            case Report::Restart:
                restarted = true;
                break;
        }
    }
    if (!known || seeking) {
        return false;
    }
    position = reported;
    if (!paused) {
        position += std::min((at - reportedAt) * speed, 1.0 / kFps);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (!(seconds >= 6.0)) {
        std::fprintf(stderr, "usage: follow_lag_bench [SECONDS, at least 6]\n");
        return 2;
    }
    const std::string video = testVideo();
    if (video.empty()) {
        return 1;
    }
    platform::PrivateSocketPath socket;
    bool notFound = false;
    std::string problem;
    auto mpv = platform::ChildProcess::start(
        {"mpv", "--no-config", "--vo=null", "--ao=null", "--pause",
         "--input-ipc-server=" + socket.path(), "--", video},
        platform::ChildStream::Discard, platform::ChildStream::Discard, notFound, problem);
    if (mpv == nullptr) {
        std::fprintf(stderr, "cannot start mpv: %s\n", problem.c_str());
        return 1;
    }
    auto followed = connectWhenReady(socket.path());
    auto recorder = connectWhenReady(socket.path());
    auto controller = connectWhenReady(socket.path());
    if (!followed || !recorder || !controller) {
        return 1;
    }

    Immersa facade(false, false, false, immersa::tool::kColourFrameWidth,
                   immersa::tool::kColourFrameHeight);
    facade.loadSEMFromDisk(IMMERSA_EXAMPLES_DIR "/storm-scene.xml");
    std::ostringstream followerOutput;
    immersa::tool::MpvPlayer followedPlayer(std::move(followed));
    immersa::tool::Follower follower(facade, followedPlayer, {true, 0.0, "ffmpeg", false},
                                     followerOutput, followerOutput);
    std::vector<HandOff> handOffs;
    follower.observeHandOffs([&](double time, bool jump) {
        handOffs.push_back({now(), time, jump});
    });

    std::vector<Report> reports;
    std::thread recording([&] { record(*recorder, reports); });
    std::thread playing([&] {
        const double start = now();
        for (const Step& step : script(seconds)) {
            std::this_thread::sleep_for(std::chrono::duration<double>(start + step.at - now()));
            controller->request(step.command, 2000);
        }
    });
    const std::atomic<bool> never{false};
    follower.run(never);
    playing.join();
    recording.join();
    int status = 0;
    mpv->waitForExit(5000, status);

    std::vector<double> distances;
    for (const HandOff& handOff : handOffs) {
        double position = 0.0;
        if (playbackAt(reports, handOff.at, position)) {
            distances.push_back(std::fabs(handOff.time - position) * 1000.0);
        }
    }
    // A seek's delay: from the recorder's first position after mpv's restart to the follower's
    // jump nearest to it (earlier when the follower read mpv's report first).
    std::vector<double> seekDelays;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (reports[i].kind != Report::Restart) {
            continue;
        }
        const auto landed =
            std::find_if(reports.begin() + static_cast<long>(i), reports.end(),
                         [](const Report& r) { return r.kind == Report::Position; });
        const HandOff* nearest = nullptr;
        for (const HandOff& handOff : handOffs) {
            if (handOff.jump && landed != reports.end() &&
                (nearest == nullptr ||
                 std::fabs(handOff.at - landed->at) < std::fabs(nearest->at - landed->at))) {
                nearest = &handOff;
            }
        }
        if (nearest != nullptr) {
            seekDelays.push_back(std::fabs(nearest->at - landed->at) * 1000.0);
        }
    }
    const double span = handOffs.empty() ? 0.0 : handOffs.back().at - handOffs.front().at;
    std::printf(
        "follow lag over %.0f s of mpv (pause, 3 seeks, speed 2x), %zu hand-offs "
        "(%.1f a second), %zu compared\n",
        span, handOffs.size(), span > 0 ? static_cast<double>(handOffs.size()) / span : 0.0,
        distances.size());
    std::printf(
        "distance to mpv's position: median %.2f ms, 99th percentile %.2f ms, worst %.2f "
        "ms\n",
        percentile(distances, 0.5), percentile(distances, 0.99), percentile(distances, 1.0));
    std::printf(
        "jump handed on after mpv reported where playback restarted: %zu restarts (the "
        "start and the seeks), farthest apart %.2f ms\n",
        seekDelays.size(), percentile(seekDelays, 1.0));
    return 0;
}
