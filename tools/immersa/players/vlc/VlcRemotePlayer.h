// VLC as a Player through its remote-control interface (`--extraintf oldrc --rc-host HOST:PORT
// --rc-fake-tty`): plain text lines, unprompted "status change: ( ... )" lines mixed into the
// replies. VLC 3.0 tells the time there only in whole seconds (`get_time`), so the follower asks
// twenty times a second and takes the moment the second changes as the time it names: the
// position is then known to a poll's interval, and runs on for a second between two changes.
#ifndef IMMERSA_TOOLS_VLCREMOTEPLAYER_H
#define IMMERSA_TOOLS_VLCREMOTEPLAYER_H

#include "platform/TcpSocket.h"
#include "players/Player.h"

#include <memory>
#include <string>

namespace immersa::tool {

class VlcRemotePlayer : public Player {
  public:
    // Connects and asks for VLC's status. Null, with problem set, when nothing listens there or
    // what listens does not answer as VLC's remote control within answerTimeoutMs (VLC serves
    // one client at a time: a second one waits unanswered).
    static std::unique_ptr<VlcRemotePlayer> connect(const std::string& host, int port,
                                                    int answerTimeoutMs, std::string& problem);

    const char* name() const override { return "VLC"; }
    bool start() override { return true; }
    std::vector<platform::WaitHandle> waitHandles() const override;
    bool readEvents(std::vector<PlayerEvent>& events, double now) override;
    double nextPoll() const override { return nextPoll_; }
    // VLC updates the time it answers with every 0.24 to 0.51 s; seen within a poll's interval.
    double updatePeriod() const override;
    double positionStep() const override { return 1.0; }

    // One line from VLC (without its line end) into events.
    void takeLine(const std::string& line, std::vector<PlayerEvent>& events);

  private:
    explicit VlcRemotePlayer(std::unique_ptr<platform::TcpSocket> socket);
    // Reads what has arrived into received_; false when the connection has ended.
    bool receive();
    // Takes the complete lines of received_; false (with problem_ set) for a line too long.
    bool takeLines(std::vector<PlayerEvent>& events);
    void takeStatusChange(const std::string& change, std::vector<PlayerEvent>& events);

    std::unique_ptr<platform::TcpSocket> socket_;
    std::string received_;
    double nextPoll_ = 0.0;
    double askedAt_ = -1.0;      // when the unanswered get_time went out; -1: none is
    long lastTime_ = -1;         // the whole second last reported; -1: report the next one
    double lastChangeAt_ = 0.0;  // when a get_time answered with a new second
    bool fileKnown_ = false;
    bool staleAnswer_ = false;  // the get_time under way was asked before a seek landed
};

// The local path of a file:// URI as VLC writes it (percent-encoded); other URIs as they are.
std::string pathOfUri(const std::string& uri);

}  // namespace immersa::tool

#endif
