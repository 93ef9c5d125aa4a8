// The room's web view: an output that serves a page of every device of the patch (name, kind,
// level, colour, the effect that drives it, what comes in the next seconds) and streams each
// frame to it as Server-Sent Events. It serves only the page and the stream, nothing that changes
// the room. Frame thread -> send -> the latest message -> the HTTP threads -> the browsers.
#ifndef ROOM_VIEWOUTPUT_H
#define ROOM_VIEWOUTPUT_H

#include "LatestMessage.h"
#include "RoomOutput.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace room {

struct Patch;

class ViewOutput : public RoomOutput {
  public:
    // The view's frame rate: the page animates from every message.
    static constexpr double kRefreshHz = 25.0;
    // Streams open at once; more are refused (503) so that the page itself is always served.
    static constexpr int kMaxStreams = 16;

    // patch must outlive the output; problems gets the one line when the address cannot be bound.
    ViewOutput(const Patch& patch, ProblemSink problems);
    // Stops the server and joins its threads: at most the write time-out of a stalled client.
    ~ViewOutput() override;
    ViewOutput(const ViewOutput&) = delete;
    ViewOutput& operator=(const ViewOutput&) = delete;

    // Binds the listen address and starts serving. An address it cannot bind is reported once
    // and the view stays dark; true even then, so that the room plays on without it.
    bool open(std::string& error) override;
    void begin(double now) override;
    double nextDue() const override;
    void send(const Frame& frame) override;
    void end() override;

    // The port served on (the one picked when the patch asks for port 0); 0 when not serving.
    int port() const { return port_; }
    // The page's address, as printed when it starts.
    std::string address() const;
    // Streams open now (any thread).
    int openStreams() const { return streams_.load(); }

  private:
    // Whether a request's Host header names this view (on loopback, a loopback name and port).
    bool acceptsHost(const std::string& host) const;

    const Patch& patch_;
    ProblemSink problems_;
    std::string roomMessage_;  // the devices, sent first on every stream
    double nextDue_ = 0.0;
    LatestMessage latest_;
    std::atomic<int> streams_{0};
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::atomic<bool> listenEnded_{false};
    std::thread listener_;  // runs the server's accept loop; the server owns its worker pool
};

}  // namespace room

#endif
