// cpp-httplib serves the page from memory and one event stream per client: a stream thread waits
// for the latest message and writes it, so a client that reads slowly only ever gets the newest
// frame. The frame thread never waits on a client, only on the message's lock.
#include "ViewOutput.h"

#include "ListenSocket.h"
#include "MessageText.h"
#include "Patch.h"
#include "ViewJson.h"
#include "ViewPage.h"

#include <httplib.h>

#include <chrono>
#include <iostream>

namespace room {

namespace {

// A client that takes nothing for this long is dropped; the server's threads end within it.
constexpr time_t kWriteTimeoutSeconds = 2;
constexpr time_t kReadTimeoutSeconds = 2;
constexpr time_t kKeepAliveSeconds = 1;
// A stream with no new frame (the room stopped) still writes this often, so that a closed
// client is noticed and its thread freed.
constexpr double kQuietSeconds = 1.0;

std::string event(const char* name, const std::string& data) {
    std::string text;
    if (name != nullptr) {
        text += std::string("event: ") + name + "\n";
    }
    return text + "data: " + data + "\n\n";
}

// The stream's count as long as the response lives (httplib releases it when the connection
// ends, however it ends).
struct StreamSlot {
    explicit StreamSlot(std::atomic<int>& count) : count_(count) { ++count_; }
    ~StreamSlot() { --count_; }
    StreamSlot(const StreamSlot&) = delete;
    StreamSlot& operator=(const StreamSlot&) = delete;
    std::atomic<int>& count_;
};

}  // namespace

ViewOutput::ViewOutput(const Patch& patch, ProblemSink problems)
    : patch_(patch), problems_(std::move(problems)), roomMessage_(roomJson(patch)) {
    Frame dark;
    dark.devices.resize(patch.fixtures.size());
    latest_.publish(frameJson(patch_, dark));
}

ViewOutput::~ViewOutput() {
    latest_.close();
    if (server_ != nullptr) {
        server_->stop();
    }
    if (listener_.joinable()) {
        listener_.join();
    }
}

std::string ViewOutput::address() const {
    const std::string& host = patch_.view.host;
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port_) + "/";
}

bool ViewOutput::acceptsHost(const std::string& host) const {
    const std::string& listen = patch_.view.host;
    const bool loopback = listen == "localhost" || listen == "::1" || listen.rfind("127.", 0) == 0;
    if (!loopback) {
        return true;  // the patch opened the view to a network: any name that reaches it
    }
    const std::string port = ":" + std::to_string(port_);
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
        if (host == name + port || host == name) {
            return true;
        }
    }
    return host == listen + port || host == "[" + listen + "]" + port;
}

bool ViewOutput::open(std::string& error) {
    (void)error;
    server_ = std::make_unique<httplib::Server>();
    httplib::Server& server = *server_;
    // One thread per open stream and a few for the page.
    server.new_task_queue = [] { return new httplib::ThreadPool(kMaxStreams + 4); };
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    server.set_write_timeout(kWriteTimeoutSeconds, 0);
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    server.set_socket_options(
        [](socket_t socket) { setListenOptions(static_cast<std::uintptr_t>(socket)); });
    server.set_payload_max_length(0);  // the view takes no bodies
    server.set_default_headers({{"Cache-Control", "no-store"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Content-Security-Policy", "default-src 'self'"}});
    // On loopback only the names of loopback are served: a page elsewhere that points a name of
    // its own at 127.0.0.1 (DNS rebinding) gets nothing of the room.
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            if (!acceptsHost(request.get_header_value("Host"))) {
                response.status = 403;
                response.set_content("403\n", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    std::size_t count = 0;
    const PageFile* files = pageFiles(count);
    for (std::size_t i = 0; i < count; ++i) {
        const PageFile file = files[i];
        server.Get(file.path, [file](const httplib::Request&, httplib::Response& response) {
            response.set_content(reinterpret_cast<const char*>(file.bytes), file.size,
                                 std::string(file.contentType) + "; charset=utf-8");
        });
    }
    server.Get("/stream", [this](const httplib::Request&, httplib::Response& response) {
        auto slot = std::make_shared<StreamSlot>(streams_);
        if (streams_.load() > kMaxStreams) {
            response.status = 503;
            response.set_content("too many views open\n", "text/plain");
            return;
        }
        auto seen = std::make_shared<std::uint64_t>(0);
        auto roomSent = std::make_shared<bool>(false);
        response.set_chunked_content_provider(
            "text/event-stream",
            [this, seen, roomSent](std::size_t, httplib::DataSink& sink) {
                if (!*roomSent) {
                    *roomSent = true;
                    const std::string text = event("room", roomMessage_);
                    return sink.write(text.data(), text.size());
                }
                std::string message;
                if (latest_.waitNewer(*seen, kQuietSeconds, message)) {
                    const std::string text = event(nullptr, message);
                    return sink.write(text.data(), text.size());
                }
                if (latest_.closed()) {
                    return false;
                }
                static const char quiet[] = ": quiet\n\n";
                return sink.write(quiet, sizeof(quiet) - 1);
            },
            [slot](bool) {});
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::to_string(response.status) + "\n", "text/plain");
    });

    const ViewSettings& view = patch_.view;
    port_ = view.port == 0 ? server.bind_to_any_port(view.host)
                           : (server.bind_to_port(view.host, view.port) ? view.port : -1);
    if (port_ <= 0) {
        port_ = 0;
        problems_("the view cannot listen on " + escaped(view.host) + ":" +
                  std::to_string(view.port) +
                  " (in use, or no address of this machine); the room plays on without it");
        server_.reset();
        return true;
    }
    listener_ = std::thread([this, &server] {
        server.listen_after_bind();
        listenEnded_ = true;
    });
    // Until the accept loop runs, Server::stop does nothing: a destructor right after open
    // would then wait for ever on a loop that starts after it.
    while (!server.is_running() && !listenEnded_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::cerr << "room: the view is at " + address() + "\n" << std::flush;
    return true;
}

void ViewOutput::begin(double now) {
    nextDue_ = now;
}

double ViewOutput::nextDue() const {
    return nextDue_;
}

void ViewOutput::send(const Frame& frame) {
    latest_.publish(frameJson(patch_, frame));
    nextDue_ += 1.0 / kRefreshHz;
    if (nextDue_ < frame.now) {
        nextDue_ = frame.now + 1.0 / kRefreshHz;  // late: no burst to catch up
    }
}

void ViewOutput::end() {
    Frame dark;
    dark.devices.resize(patch_.fixtures.size());
    latest_.publish(frameJson(patch_, dark));
}

}  // namespace room
