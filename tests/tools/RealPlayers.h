// Real VLC and Kodi for the follow tests and the lag bench, started headless by the test: VLC as
// nobody with its remote control and web interface on free loopback ports, Kodi under its own Xvfb
// in a network namespace of the test's. Each says why when it cannot start here, so that its
// tests skip with that reason. The test controls them as a user would, through their own
// protocols.
#ifndef IMMERSA_TESTS_TOOLS_REALPLAYERS_H
#define IMMERSA_TESTS_TOOLS_REALPLAYERS_H

#include "support/TempDirectory.h"

#include "platform/ChildProcess.h"
#include "platform/TcpSocket.h"
#include "players/PlayerJson.h"
#include "players/kodi/JsonObjectStream.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace immersa::test {

// One HTTP/1.1 GET on 127.0.0.1:port with the password (user name empty); the status code, with
// the body in body; 0 when nothing answers within timeoutMs.
int httpGet(int port, const std::string& path, const std::string& password, std::string& body,
            int timeoutMs = 2000);

// Makes the folder and the files in it readable (and the folder enterable) by every user, so that
// a player running as nobody opens the test's videos.
void shareWithEveryone(const std::string& folder);

class VlcProcess {
  public:
    // cvlc --extraintf oldrc:http on free ports, started paused on the videos (a playlist);
    // empty whyNot() once its web interface answers.
    explicit VlcProcess(const std::vector<std::string>& videos);
    explicit VlcProcess(const std::string& video) : VlcProcess(std::vector<std::string>{video}) {}
    ~VlcProcess();
    VlcProcess(const VlcProcess&) = delete;
    VlcProcess& operator=(const VlcProcess&) = delete;

    const std::string& whyNot() const { return whyNot_; }
    int remotePort() const { return remotePort_; }
    int webPort() const { return webPort_; }
    const std::string& password() const { return password_; }

    // status.json, after the command ("pl_pause", "seek&val=3", "rate&val=2") when one is given.
    tool::Json status(const std::string& command = "");
    // The time status.json gives (position × length).
    double position();
    void quit();

  private:
    TempDirectory home_;
    int remotePort_ = 0;
    int webPort_ = 0;
    std::string password_ = "immersa-test";
    std::unique_ptr<tool::platform::ChildProcess> process_;
    std::string whyNot_;
};

// Moves this process (the calling thread, and all it starts later) into a network namespace of
// its own, with only loopback, up. False with problem set when the system refuses (not root).
bool enterPrivateNetwork(std::string& problem);

class KodiProcess {
  public:
    // Xvfb and kodi.bin --standalone with a HOME of the test's (JSON-RPC on port, WS-Discovery,
    // zeroconf, UPnP, AirPlay and the web server off before the first start); empty whyNot() once
    // its JSON-RPC answers (within 60 s). Call in a private network namespace only.
    explicit KodiProcess(int port);
    ~KodiProcess();
    KodiProcess(const KodiProcess&) = delete;
    KodiProcess& operator=(const KodiProcess&) = delete;

    const std::string& whyNot() const { return whyNot_; }
    // Sends a JSON-RPC request and waits for its reply (notifications in between are dropped);
    // null when none came within timeoutMs.
    tool::Json request(const std::string& method, const tool::Json& params = nullptr,
                       int timeoutMs = 5000);
    // The video player's time (Player.GetProperties), -1 when none plays.
    double position();

  private:
    TempDirectory home_;
    std::unique_ptr<tool::platform::ChildProcess> display_;
    std::unique_ptr<tool::platform::ChildProcess> kodi_;
    std::unique_ptr<tool::platform::TcpSocket> control_;
    tool::JsonObjectStream stream_;
    long nextId_ = 1;
    std::string whyNot_;
};

struct PlayerControls {
    std::function<void()> togglePause;
    std::function<void(double seconds)> seek;  // absolute
    std::function<void(double rate)> setRate;
    // The player's own word for where it is and at what rate; position -1 when it has none.
    std::function<void(double& position, double& rate)> where;
};

// The controls of a VLC, through its web interface (with --start-paused, pl_pause toggles).
PlayerControls vlcControls(VlcProcess& vlc);
// The controls of a Kodi's video player, through its JSON-RPC (a seek's time is absolute; speed
// 2 is Kodi's fast forward).
PlayerControls kodiControls(KodiProcess& kodi);

// Opens video in Kodi and pauses it once it plays (Kodi opens a video in the background, and a
// pause before it plays is lost); false when it does not pause.
bool openPaused(KodiProcess& kodi, const std::string& video);

// The player's position by wall clock, built from samples taken often: a sample whose value
// differs from the one before marks the moment the player's position was that value; in between
// the position runs on at the rate. For comparing what the follower handed on with where the
// player was.
class PositionTrace {
  public:
    void sample(double wallTime, double position, double rate);
    // The position at wallTime by the last change before it; false when there is none yet or
    // the trace paused or jumped within settle seconds before (an unsettled stretch).
    bool at(double wallTime, double settle, double& position) const;
    // The player's own time jumped (by more than 0.2 s against its rate) within seconds of
    // wallTime: Kodi's return from fast forward to normal speed moves its time by itself.
    bool jumpedNear(double wallTime, double seconds) const;

  private:
    struct Change {
        double wall;
        double position;
        double rate;
    };
    std::vector<Change> changes_;
    double lastPosition_ = -1.0;
};

// Samples the player's position (controls.where) into trace every 20 ms for seconds.
void watchFor(double seconds, PlayerControls& controls, PositionTrace& trace);

}  // namespace immersa::test

#endif
