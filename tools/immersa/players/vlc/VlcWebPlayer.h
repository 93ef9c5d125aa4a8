// VLC as a Player through its web interface (`--extraintf http --http-password PASSWORD`):
// /requests/status.json asked twenty times a second over a fresh connection each time (VLC closes
// every one after its reply), /requests/playlist.json for the path of a new input. VLC 3.0's
// "time" there is whole seconds; "position" × "length" moves every 0.24 to 0.51 s, and that is
// the time followed: taken when it changes, run on between two moves.
#ifndef IMMERSA_TOOLS_VLCWEBPLAYER_H
#define IMMERSA_TOOLS_VLCWEBPLAYER_H

#include "platform/TcpSocket.h"
#include "players/Player.h"
#include "players/PlayerJson.h"

#include <memory>
#include <string>

namespace immersa::tool {

class VlcWebPlayer : public Player {
  public:
    // Connects and asks for status.json once. Null, with problem set, when nothing listens
    // there, the password is refused, or what answers is not VLC's web interface.
    static std::unique_ptr<VlcWebPlayer> connect(const std::string& host, int port,
                                                 const std::string& password, int answerTimeoutMs,
                                                 std::string& problem);

    const char* name() const override { return "VLC"; }
    bool start() override;
    std::vector<platform::WaitHandle> waitHandles() const override;
    bool readEvents(std::vector<PlayerEvent>& events, double now) override;
    double nextPoll() const override;
    double updatePeriod() const override;

    // What one status.json says, against the one before it, as events.
    void takeStatus(const Json& status, std::vector<PlayerEvent>& events);

  private:
    VlcWebPlayer(std::string host, int port, std::string password);
    // Opens a connection and sends the request for path; false (problem_ set) when VLC has gone.
    bool ask(const char* path);
    // Reads what has arrived of the reply; true once it is complete (or the connection ended).
    bool receive();
    // The body of the complete reply; false with problem_ set when it is no answer of VLC's.
    bool replyBody(std::string& body);
    void takePlaylist(const Json& playlist, std::vector<PlayerEvent>& events);

    std::string host_;
    int port_;
    std::string authorization_;
    std::unique_ptr<platform::TcpSocket> socket_;  // the request under way; null: none is
    std::string reply_;
    bool askingPlaylist_ = false;
    double nextPoll_ = 0.0;

    std::string state_;
    double rate_ = 1.0;
    double length_ = -1.0;
    double position_ = -1.0;
    long playlistId_ = -1;
    bool fileKnown_ = false;
    bool playlistDue_ = false;
};

// RFC 4648 Base64, for the Authorization header.
std::string base64(const std::string& bytes);

}  // namespace immersa::tool

#endif
