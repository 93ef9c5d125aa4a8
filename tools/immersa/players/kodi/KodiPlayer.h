// Kodi as a Player through its JSON-RPC over TCP (port 9090 by default): notifications
// (Player.OnPlay, OnPause, OnResume, OnSeek, OnSpeedChanged, OnStop) as they come, and the
// position asked with Player.GetProperties twenty times a second, since Kodi sends no time on its
// own. Kodi's time has milliseconds but moves in steps of about 0.2 s (measured with Kodi 20).
#ifndef IMMERSA_TOOLS_KODIPLAYER_H
#define IMMERSA_TOOLS_KODIPLAYER_H

#include "platform/TcpSocket.h"
#include "players/Player.h"
#include "players/PlayerJson.h"
#include "players/kodi/JsonObjectStream.h"

#include <map>
#include <memory>
#include <string>

namespace immersa::tool {

class KodiPlayer : public Player {
  public:
    // Connects and asks for the JSON-RPC version. Null, with problem set, when nothing listens
    // there or what listens does not answer as Kodi's JSON-RPC within answerTimeoutMs.
    static std::unique_ptr<KodiPlayer> connect(const std::string& host, int port,
                                               int answerTimeoutMs, std::string& problem);

    const char* name() const override { return "Kodi"; }
    bool start() override;
    std::vector<platform::WaitHandle> waitHandles() const override;
    bool readEvents(std::vector<PlayerEvent>& events, double now) override;
    double nextPoll() const override;
    double updatePeriod() const override;

    // One object from Kodi (a reply or a notification) into events.
    void take(const Json& message, std::vector<PlayerEvent>& events);

  private:
    enum class Asked { Version, ActivePlayers, Item, Properties };

    explicit KodiPlayer(std::unique_ptr<platform::TcpSocket> socket);
    bool ask(const char* method, Json params, Asked what);
    // Reads what has arrived into the stream; false when the connection has ended.
    bool receive();
    void takeNotification(const std::string& method, const Json& data,
                          std::vector<PlayerEvent>& events);
    void takeProperties(const Json& result, std::vector<PlayerEvent>& events);
    void playerStarted(long playerId, std::vector<PlayerEvent>& events);

    std::unique_ptr<platform::TcpSocket> socket_;
    JsonObjectStream stream_;
    long nextId_ = 1;
    struct Request {
        Asked what;
        long seekCount;  // seeks seen when it was sent: a position asked before a seek is stale
    };
    std::map<long, Request> pending_;
    bool versionSeen_ = false;
    long playerId_ = -1;  // the video player playing; -1: none is
    bool propertiesPending_ = false;
    double askedAt_ = 0.0;
    double nextPoll_ = 0.0;
    long seekCount_ = 0;
    double seekTarget_ = -1.0;  // where the last seek lands, until Kodi's time has got there
    double seekFrom_ = -1.0;    // Kodi's time when the seek began
    double seekDeadline_ = 0.0;
    double position_ = -1.0;
    double speed_ = 1.0;
    bool paused_ = false;
    // Once Kodi has said pause or play in a notification, its word holds: a paused Kodi that
    // seeks answers GetProperties with a speed for a moment, which is no resumption.
    bool pauseNotified_ = false;
    double duration_ = -1.0;
    bool fileKnown_ = false;
};

// Kodi's time object ({"hours", "minutes", "seconds", "milliseconds"}) in seconds; -1 when the
// value is none.
double kodiSeconds(const Json& time);

}  // namespace immersa::tool

#endif
