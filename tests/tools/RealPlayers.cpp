// Starting, driving and asking real VLC and Kodi processes for the follow tests.
#include "RealPlayers.h"

#include "platform/WaitHandle.h"
#include "players/Player.h"
#include "players/kodi/KodiPlayer.h"
#include "players/vlc/VlcWebPlayer.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace immersa::test {

namespace fs = std::filesystem;
using tool::Json;
using tool::monotonicSeconds;
namespace platform = tool::platform;

namespace {

// Reads from socket until the peer closes or timeoutMs passes; false on the timeout.
bool readToEnd(platform::TcpSocket& socket, std::string& into, int timeoutMs) {
    const double deadline = monotonicSeconds() + timeoutMs / 1000.0;
    std::vector<bool> ready;
    char buffer[16384];
    while (true) {
        const platform::ReadCount n = socket.readSome(buffer, sizeof buffer);
        if (n == platform::kReadEnded) {
            return true;
        }
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        const double left = deadline - monotonicSeconds();
        if (left <= 0) {
            return false;
        }
        platform::waitForInput({socket.waitHandle()}, static_cast<int>(left * 1000) + 1, ready);
    }
}

std::unique_ptr<platform::ChildProcess> start(const std::vector<std::string>& argv,
                                              std::string& problem) {
    bool notFound = false;
    auto child = platform::ChildProcess::start(argv, platform::ChildStream::Discard,
                                               platform::ChildStream::Discard, notFound, problem);
    if (child == nullptr && notFound) {
        problem = argv[0] + " is not installed";
    }
    return child;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path == nullptr ? "" : path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        std::error_code error;
        if (fs::exists(fs::path(folders.substr(start, end - start)) / program, error)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

int httpGet(int port, const std::string& path, const std::string& password, std::string& body,
            int timeoutMs) {
    std::string problem;
    auto socket = platform::TcpSocket::connect("127.0.0.1", port, timeoutMs, problem);
    if (socket == nullptr) {
        return 0;
    }
    const std::string request = "GET " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + "Basic " +
                                tool::base64(":" + password) + "\r\nConnection: close\r\n\r\n";
    std::string reply;
    if (!socket->sendAll(request) || !readToEnd(*socket, reply, timeoutMs) ||
        reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) {
        return 0;
    }
    const std::size_t headersEnd = reply.find("\r\n\r\n");
    body = headersEnd == std::string::npos ? "" : reply.substr(headersEnd + 4);
    return std::atoi(reply.c_str() + 9);
}

void shareWithEveryone(const std::string& folder) {
    chmod(folder.c_str(), 0755);
    for (const auto& entry : fs::directory_iterator(folder)) {
        chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    }
}

VlcProcess::VlcProcess(const std::vector<std::string>& videos) {
    if (!onPath("cvlc")) {
        whyNot_ = "cvlc is not installed (Debian vlc-bin and vlc-plugin-base)";
        return;
    }
    std::string problem;
    remotePort_ = platform::TcpSocket::freeLoopbackPort(problem);
    webPort_ = platform::TcpSocket::freeLoopbackPort(problem);
    if (remotePort_ == 0 || webPort_ == 0 || remotePort_ == webPort_) {
        whyNot_ = "no free loopback ports for VLC: " + problem;
        return;
    }
    // VLC refuses to run as root: as nobody, with a HOME of its own for its settings.
    chmod(home_.path().c_str(), 0777);
    std::vector<std::string> argv = {"setpriv",
                                     "--reuid=nobody",
                                     "--regid=nogroup",
                                     "--clear-groups",
                                     "env",
                                     "HOME=" + home_.path(),
                                     "cvlc",
                                     "--extraintf",
                                     "oldrc:http",
                                     "--rc-host",
                                     "127.0.0.1:" + std::to_string(remotePort_),
                                     "--rc-fake-tty",
                                     "--http-host",
                                     "127.0.0.1",
                                     "--http-port",
                                     std::to_string(webPort_),
                                     "--http-password",
                                     password_,
                                     "--vout",
                                     "dummy",
                                     "--aout",
                                     "dummy",
                                     "--no-dbus",
                                     "--start-paused"};
    argv.insert(argv.end(), videos.begin(), videos.end());
    process_ = start(argv, problem);
    if (process_ == nullptr) {
        whyNot_ = "cannot start VLC: " + problem;
        return;
    }
    const double deadline = monotonicSeconds() + 10.0;
    while (monotonicSeconds() < deadline) {
        int status = 0;
        if (process_->waitForExit(0, status)) {
            whyNot_ = "VLC ended at once (exit status " + std::to_string(status) +
                      "; setpriv needs root to become nobody)";
            return;
        }
        std::string body;
        if (httpGet(webPort_, "/requests/status.json", password_, body, 500) == 200 &&
            body.find("\"currentplid\":-1") == std::string::npos) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    whyNot_ = "VLC's web interface did not answer within 10 s";
}

VlcProcess::~VlcProcess() {
    quit();
}

Json VlcProcess::status(const std::string& command) {
    std::string body;
    const std::string path =
        "/requests/status.json" + (command.empty() ? "" : "?command=" + command);
    if (httpGet(webPort_, path, password_, body) != 200) {
        return nullptr;
    }
    return tool::readPlayerJson(body);
}

double VlcProcess::position() {
    const Json now = status();
    const double length = tool::numberOf(tool::member(now, "length"), 0.0);
    return tool::numberOf(tool::member(now, "position"), -1.0) * length;
}

void VlcProcess::quit() {
    if (process_ != nullptr) {
        process_->requestStop();
        int status = 0;
        process_->waitForExit(5000, status);
        process_.reset();
    }
}

bool enterPrivateNetwork(std::string& problem) {
    if (unshare(CLONE_NEWNET) != 0) {
        problem = std::string("cannot make a network namespace for Kodi (unshare: ") +
                  std::strerror(errno) + "; it needs root)";
        return false;
    }
    std::string ignored;
    auto up = start({"ip", "link", "set", "lo", "up"}, ignored);
    int status = -1;
    if (up == nullptr || !up->waitForExit(5000, status) || status != 0) {
        problem = "cannot bring loopback up in Kodi's network namespace (ip link set lo up: " +
                  (up == nullptr ? ignored : "exit status " + std::to_string(status)) + ")";
        return false;
    }
    return true;
}

KodiProcess::KodiProcess(int port) {
    const std::string kodiBinary = "/usr/lib/x86_64-linux-gnu/kodi/kodi.bin";
    std::error_code error;
    if (!fs::exists(kodiBinary, error)) {
        whyNot_ = kodiBinary + " is not there (Debian kodi)";
        return;
    }
    if (!onPath("Xvfb")) {
        whyNot_ = "Xvfb is not installed (Debian xvfb)";
        return;
    }
    // Written before the first start: Kodi's defaults open WS-Discovery on every interface and
    // announce it by multicast, and serve a web server.
    fs::create_directories(home_.path() + "/.kodi/userdata");
    std::ofstream(home_.path() + "/.kodi/userdata/advancedsettings.xml")
        << "<advancedsettings version=\"1.0\"><jsonrpc><tcpport>" << port
        << "</tcpport></jsonrpc></advancedsettings>\n";
    std::ofstream(home_.path() + "/.kodi/userdata/guisettings.xml")
        << "<settings version=\"2\">\n"
           "<setting id=\"services.esallinterfaces\">false</setting>\n"
           "<setting id=\"services.esenabled\">true</setting>\n"
           "<setting id=\"services.wsdiscovery\">false</setting>\n"
           "<setting id=\"services.zeroconf\">false</setting>\n"
           "<setting id=\"services.upnp\">false</setting>\n"
           "<setting id=\"services.upnpserver\">false</setting>\n"
           "<setting id=\"services.upnprenderer\">false</setting>\n"
           "<setting id=\"services.upnpcontroller\">false</setting>\n"
           "<setting id=\"services.webserver\">false</setting>\n"
           "<setting id=\"services.airplay\">false</setting>\n"
           "</settings>\n";
    // A display number of this process's: the namespace keeps its abstract socket private, and
    // the lock file in /tmp keeps other displays off it.
    const std::string display = ":" + std::to_string(400 + getpid() % 500);
    std::string problem;
    display_ = start({"Xvfb", display, "-nolisten", "tcp", "-screen", "0", "640x480x24"}, problem);
    if (display_ == nullptr) {
        whyNot_ = "cannot start Xvfb: " + problem;
        return;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", home_.path().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kodi_ = start({kodiBinary, "--standalone"}, problem);
    if (kodi_ == nullptr) {
        whyNot_ = "cannot start Kodi: " + problem;
        return;
    }
    const double deadline = monotonicSeconds() + 60.0;
    while (monotonicSeconds() < deadline) {
        int status = 0;
        if (kodi_->waitForExit(0, status)) {
            whyNot_ = "Kodi ended before its JSON-RPC answered (exit status " +
                      std::to_string(status) + ")";
            return;
        }
        control_ = platform::TcpSocket::connect("127.0.0.1", port, 500, problem);
        if (control_ != nullptr && request("JSONRPC.Version", nullptr, 2000).is_object()) {
            return;
        }
        control_.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    whyNot_ = "Kodi's JSON-RPC did not answer on port " + std::to_string(port) + " within 60 s";
}

KodiProcess::~KodiProcess() {
    if (kodi_ != nullptr && control_ != nullptr) {
        request("Application.Quit", nullptr, 2000);
        int status = 0;
        kodi_->waitForExit(10000, status);
    }
    control_.reset();
    kodi_.reset();
    display_.reset();
}

Json KodiProcess::request(const std::string& method, const Json& params, int timeoutMs) {
    if (control_ == nullptr) {
        return nullptr;
    }
    const long id = nextId_++;
    Json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    if (!params.is_null()) {
        message["params"] = params;
    }
    if (!control_->sendAll(message.dump())) {
        return nullptr;
    }
    const double deadline = monotonicSeconds() + timeoutMs / 1000.0;
    std::vector<bool> ready;
    char buffer[16384];
    while (monotonicSeconds() < deadline) {
        std::string text;
        while (stream_.next(text)) {
            const Json reply = tool::readPlayerJson(text);
            if (tool::member(reply, "id") == id) {
                return reply;
            }
        }
        const platform::ReadCount n = control_->readSome(buffer, sizeof buffer);
        if (n == platform::kReadEnded) {
            return nullptr;
        }
        if (n > 0) {
            stream_.append(std::string_view(buffer, static_cast<std::size_t>(n)));
            continue;
        }
        platform::waitForInput({control_->waitHandle()}, 50, ready);
    }
    return nullptr;
}

double KodiProcess::position() {
    const Json reply =
        request("Player.GetProperties", {{"playerid", 1}, {"properties", {"time"}}}, 2000);
    const Json& time = tool::member(tool::member(reply, "result"), "time");
    return time.is_object() ? tool::kodiSeconds(time) : -1.0;
}

void PositionTrace::sample(double wallTime, double position, double rate) {
    if (position != lastPosition_) {
        changes_.push_back({wallTime, position, rate});
        lastPosition_ = position;
    }
}

bool PositionTrace::at(double wallTime, double maxAge, double& position) const {
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        if (change->wall <= wallTime) {
            if (wallTime - change->wall > maxAge) {
                return false;
            }
            position = change->position + (wallTime - change->wall) * change->rate;
            return true;
        }
    }
    return false;
}

bool PositionTrace::jumpedNear(double wallTime, double seconds) const {
    for (std::size_t i = 1; i < changes_.size(); ++i) {
        const Change& before = changes_[i - 1];
        const Change& after = changes_[i];
        const double ranOn = before.position + (after.wall - before.wall) * before.rate;
        if (std::fabs(after.wall - wallTime) <= seconds &&
            std::fabs(after.position - ranOn) > 0.2) {
            return true;
        }
    }
    return false;
}

PlayerControls vlcControls(VlcProcess& vlc) {
    PlayerControls controls;
    controls.togglePause = [&vlc] { vlc.status("pl_pause"); };
    controls.seek = [&vlc](double seconds) {
        vlc.status("seek&val=" + std::to_string(static_cast<int>(seconds)));
    };
    controls.setRate = [&vlc](double rate) { vlc.status("rate&val=" + std::to_string(rate)); };
    controls.where = [&vlc](double& position, double& rate) {
        const Json status = vlc.status();
        const double length = tool::numberOf(tool::member(status, "length"), 0);
        position = tool::textOf(tool::member(status, "state")) == "stopped"
                       ? -1.0
                       : tool::numberOf(tool::member(status, "position"), -1) * length;
        rate = tool::numberOf(tool::member(status, "rate"), 1.0);
    };
    return controls;
}

namespace {

// Kodi's time object for seconds.
Json kodiTime(double seconds) {
    const long milliseconds = std::lround(seconds * 1000);
    return {{"hours", milliseconds / 3600000},
            {"minutes", milliseconds / 60000 % 60},
            {"seconds", milliseconds / 1000 % 60},
            {"milliseconds", milliseconds % 1000}};
}

}  // namespace

PlayerControls kodiControls(KodiProcess& kodi) {
    PlayerControls controls;
    controls.togglePause = [&kodi] { kodi.request("Player.PlayPause", {{"playerid", 1}}); };
    // value.seconds would be relative: time is absolute
    controls.seek = [&kodi](double seconds) {
        kodi.request("Player.Seek", {{"playerid", 1}, {"value", {{"time", kodiTime(seconds)}}}});
    };
    controls.setRate = [&kodi](double rate) {
        kodi.request("Player.SetSpeed", {{"playerid", 1}, {"speed", static_cast<int>(rate)}});
    };
    controls.where = [&kodi](double& position, double& rate) {
        const Json reply = kodi.request("Player.GetProperties",
                                        {{"playerid", 1}, {"properties", {"time", "speed"}}}, 2000);
        const Json& result = tool::member(reply, "result");
        position = result.is_object() ? tool::kodiSeconds(tool::member(result, "time")) : -1.0;
        rate = tool::numberOf(tool::member(result, "speed"), 1.0);
    };
    return controls;
}

bool openPaused(KodiProcess& kodi, const std::string& video) {
    if (!kodi.request("Player.Open", {{"item", {{"file", video}}}}).is_object()) {
        return false;
    }
    const auto speedAndTime = [&](double& time) {
        const Json reply = kodi.request("Player.GetProperties",
                                        {{"playerid", 1}, {"properties", {"speed", "time"}}});
        const Json& result = tool::member(reply, "result");
        time = tool::kodiSeconds(tool::member(result, "time"));
        return tool::numberOf(tool::member(result, "speed"), -1.0);
    };
    double time = -1.0;
    for (int attempt = 0; attempt < 200 && !(speedAndTime(time) == 1.0 && time > 0.0); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kodi.request("Player.PlayPause", {{"playerid", 1}, {"play", false}});
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (speedAndTime(time) == 0.0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void watchFor(double seconds, PlayerControls& controls, PositionTrace& trace) {
    const double end = monotonicSeconds() + seconds;
    while (monotonicSeconds() < end) {
        double position = -1.0;
        double rate = 1.0;
        controls.where(position, rate);
        if (position >= 0.0) {
            trace.sample(monotonicSeconds(), position, rate);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace immersa::test
