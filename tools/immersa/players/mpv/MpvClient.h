// The tool's side of mpv's JSON IPC protocol: one JSON object per line in each direction,
// commands as {"command": [...], "request_id": N}, and from mpv replies ({"request_id": N,
// "error": "success", "data": ...}) and events ({"event": "property-change", "name": ..., "data":
// ...}). This is where `immersa follow` learns what mpv plays and where.
#ifndef IMMERSA_TOOLS_MPVCLIENT_H
#define IMMERSA_TOOLS_MPVCLIENT_H

#include "platform/LocalSocket.h"
#include "players/PlayerJson.h"

#include <memory>
#include <string>
#include <vector>

namespace immersa::tool {

// One message from mpv: an event (event names the kind: "property-change", "seek",
// "playback-restart", "start-file", "end-file", "shutdown", ...) or the reply to a request.
struct MpvMessage {
    std::string event;          // empty for a reply
    Json body;                  // the whole object: "name", "data", "reason", "request_id", "error"
    std::size_t lineBytes = 0;  // the length of its line
    bool isReply() const { return event.empty(); }
};

class MpvClient {
  public:
    // Connects to mpv's socket at path and checks that mpv answers there (asking for its working
    // folder, which a follower needs to find files mpv was given by relative path). Null, with
    // problem set, when nothing listens there ("cannot connect to mpv at PATH: ...") or what
    // listens does not speak mpv's protocol within answerTimeoutMs ("PATH is not an mpv socket").
    static std::unique_ptr<MpvClient> connect(const std::string& path, int answerTimeoutMs,
                                              std::string& problem);

    // Sends a command given as its array (Json::array({"seek", 2.5, "absolute"})). The reply comes
    // later among the messages, with this request id. Strings are sent as UTF-8, a byte that is
    // not part of it as U+FFFD. False when mpv has gone.
    bool send(const Json& command, long requestId = 0);
    // Asks mpv to send a "property-change" event for name now and whenever it changes.
    bool observe(const std::string& name, long id);

    // Reads once what mpv has sent, at most a few kilobytes, without waiting, and appends the
    // complete messages (first those kept by request). A peer that sends more than that is read
    // on at the next call: the caller handles what came before the socket is read again. Lines
    // that are not JSON objects are skipped (mpv writes only those). False once mpv has closed
    // the socket.
    bool readMessages(std::vector<MpvMessage>& messages);
    // Sends the command and waits at most timeoutMs for its reply, keeping the events that come
    // meanwhile or in the same read after the reply (up to a few thousand, and a megabyte of
    // lines) for the next readMessages. The reply, or a null value when none came.
    Json request(const Json& command, int timeoutMs);

    platform::WaitHandle waitHandle() const { return socket_->waitHandle(); }
    const std::string& workingDirectory() const { return workingDirectory_; }

  private:
    explicit MpvClient(std::unique_ptr<platform::LocalSocket> socket);
    // Takes the complete lines of what was received; sawGarbage is set for a line that is not a
    // JSON object.
    void takeLines(std::vector<MpvMessage>& messages, bool& sawGarbage);
    // One read from the socket into received_.
    platform::ReadCount receiveSome();

    std::unique_ptr<platform::LocalSocket> socket_;
    std::string received_;
    std::vector<MpvMessage> kept_;
    std::size_t keptBytes_ = 0;  // the length of kept_'s lines together
    long nextRequestId_ = 1000000;
    std::string workingDirectory_;
};

}  // namespace immersa::tool

#endif
