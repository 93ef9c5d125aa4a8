// mpv's JSON IPC over a local socket: line framing, requests with ids, events kept in order.
#include "players/mpv/MpvClient.h"

#include <chrono>

namespace immersa::tool {

namespace {

// A line longer than this is not from mpv's protocol as we use it (its longest messages are
// property values such as a path); dropping it keeps memory bounded against a runaway peer.
constexpr std::size_t kMaxLineBytes = 1 << 20;
// What one wake-up reads from the socket: a few hundred of mpv's messages at most.
constexpr std::size_t kReadBytes = 16384;
// Events kept while a request waits for its reply. mpv sends a handful; a peer that floods
// meanwhile loses the rest rather than filling the memory.
constexpr std::size_t kMaxKeptMessages = 4096;
// And their lines together: one line of the longest kind, so that a peer sending large events
// meanwhile holds no more than that.
constexpr std::size_t kMaxKeptBytes = kMaxLineBytes;

}  // namespace

MpvClient::MpvClient(std::unique_ptr<platform::LocalSocket> socket) : socket_(std::move(socket)) {}

std::unique_ptr<MpvClient> MpvClient::connect(const std::string& path, int answerTimeoutMs,
                                              std::string& problem) {
    std::string reason;
    auto socket = platform::LocalSocket::connect(path, reason);
    if (socket == nullptr) {
        problem = "cannot connect to mpv at " + path + ": " + reason;
        return nullptr;
    }
    std::unique_ptr<MpvClient> client(new MpvClient(std::move(socket)));
    const Json reply =
        client->request(Json::array({"get_property", "working-directory"}), answerTimeoutMs);
    if (!member(reply, "error").is_string()) {
        problem = path + " is not an mpv socket (no answer in mpv's protocol)";
        return nullptr;
    }
    client->workingDirectory_ = textOf(member(reply, "data"));
    return client;
}

bool MpvClient::send(const Json& command, long requestId) {
    const Json message = {{"command", command}, {"request_id", requestId}};
    return socket_->sendAll(message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

bool MpvClient::observe(const std::string& name, long id) {
    return send(Json::array({"observe_property", id, name}));
}

void MpvClient::takeLines(std::vector<MpvMessage>& messages, bool& sawGarbage) {
    std::size_t start = 0;
    for (std::size_t end; (end = received_.find('\n', start)) != std::string::npos;
         start = end + 1) {
        Json value = readPlayerJson(std::string_view(received_).substr(start, end - start));
        if (!value.is_object()) {
            sawGarbage = true;
            continue;
        }
        MpvMessage message;
        message.event = textOf(member(value, "event"));
        message.lineBytes = end - start;
        message.body = std::move(value);
        messages.push_back(std::move(message));
    }
    received_.erase(0, start);
    if (received_.size() > kMaxLineBytes) {
        received_.clear();
        sawGarbage = true;
    }
}

platform::ReadCount MpvClient::receiveSome() {
    char buffer[kReadBytes];
    const platform::ReadCount n = socket_->readSome(buffer, sizeof buffer);
    if (n > 0) {
        received_.append(buffer, static_cast<std::size_t>(n));
    }
    return n;
}

bool MpvClient::readMessages(std::vector<MpvMessage>& messages) {
    messages.insert(messages.end(), std::make_move_iterator(kept_.begin()),
                    std::make_move_iterator(kept_.end()));
    kept_.clear();
    keptBytes_ = 0;
    // One read: what a flood sends beyond it waits in the socket until the caller has handled
    // these and comes back, so the caller keeps its pace and its memory stays bounded.
    const platform::ReadCount n = receiveSome();
    bool ignored = false;
    takeLines(messages, ignored);
    return n != platform::kReadEnded;
}

Json MpvClient::request(const Json& command, int timeoutMs) {
    const long id = ++nextRequestId_;
    if (!send(command, id)) {
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<bool> ready;
    while (true) {
        const platform::ReadCount n = receiveSome();
        if (n == platform::kReadEnded) {
            return {};
        }
        if (n > 0) {
            std::vector<MpvMessage> messages;
            bool sawGarbage = false;
            takeLines(messages, sawGarbage);
            Json reply;
            bool replied = false;
            for (MpvMessage& message : messages) {
                const Json& requestId = member(message.body, "request_id");
                if (!replied && message.isReply() && requestId.is_number_integer() &&
                    requestId.get<long long>() == id) {
                    reply = std::move(message.body);
                    replied = true;
                } else if (kept_.size() < kMaxKeptMessages &&
                           keptBytes_ + message.lineBytes <= kMaxKeptBytes) {
                    keptBytes_ += message.lineBytes;
                    kept_.push_back(std::move(message));  // those after the reply too
                }
            }
            if (replied) {
                return reply;
            }
            if (sawGarbage && kept_.empty()) {
                return {};  // what answers is no mpv
            }
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return {};
        }
        platform::waitForInput({socket_->waitHandle()}, static_cast<int>(left.count()), ready);
    }
}

}  // namespace immersa::tool
