// A real, headless mpv for the tests that follow a player: started on the test's videos with an
// IPC socket in a folder of its own, and a control connection through which the test plays,
// pauses, seeks and asks where playback is, as a user would with the keyboard.
#ifndef IMMERSA_TESTS_SUPPORT_MPVPLAYER_H
#define IMMERSA_TESTS_SUPPORT_MPVPLAYER_H

#include "TempDirectory.h"

#include "platform/ChildProcess.h"
#include "players/PlayerJson.h"
#include "players/mpv/MpvClient.h"

#include <memory>
#include <string>
#include <vector>

namespace immersa::test {

class MpvPlayer {
  public:
    // mpv --no-config --vo=null --ao=null --input-ipc-server=SOCKET OPTIONS... -- VIDEOS...,
    // found on PATH unless program says where; returns once mpv has opened the first video. Throws
    // when mpv does not start, open its socket or open the video.
    MpvPlayer(const std::vector<std::string>& videos, const std::vector<std::string>& options,
              const std::string& program = "mpv");
    // Quits mpv if it still runs (killed when it does not end in time).
    ~MpvPlayer();
    MpvPlayer(const MpvPlayer&) = delete;
    MpvPlayer& operator=(const MpvPlayer&) = delete;

    const std::string& socket() const { return socket_; }
    // Runs a command (its array: Json::array({"seek", 2.5, "absolute"})) and throws unless mpv
    // answers "success".
    void command(const tool::Json& command);
    // A property's current value (null when mpv has none).
    tool::Json property(const std::string& name);
    // Waits at most timeoutMs for mpv to end; true when it has.
    bool waitForExit(int timeoutMs);

  private:
    TempDirectory dir_;
    std::string socket_;
    std::unique_ptr<tool::platform::ChildProcess> process_;
    std::unique_ptr<tool::MpvClient> control_;
};

// The path of a program on PATH ("" when there is none): for running mpv by its full path while
// PATH leaves something else out.
std::string programOnPath(const std::string& name);

}  // namespace immersa::test

#endif
