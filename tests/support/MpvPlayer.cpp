// Headless mpv for tests: start, control connection, commands with replies.
#include "MpvPlayer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace immersa::test {

MpvPlayer::MpvPlayer(const std::vector<std::string>& videos,
                     const std::vector<std::string>& options, const std::string& program)
    : socket_(dir_.path() + "/mpv.sock") {
    std::vector<std::string> argv = {program, "--no-config", "--vo=null", "--ao=null",
                                     "--input-ipc-server=" + socket_};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.insert(argv.end(), videos.begin(), videos.end());
    bool notFound = false;
    std::string problem;
    process_ = tool::platform::ChildProcess::start(argv, tool::platform::ChildStream::Discard,
                                                   tool::platform::ChildStream::Discard, notFound,
                                                   problem);
    if (process_ == nullptr) {
        throw std::runtime_error("cannot start mpv: " + problem);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (control_ == nullptr && std::chrono::steady_clock::now() < deadline) {
        control_ = tool::MpvClient::connect(socket_, 2000, problem);
        if (control_ == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (control_ == nullptr) {
        throw std::runtime_error("mpv did not open its socket: " + problem);
    }
    // seeks fail until the first video has been opened
    while (!property("time-pos").is_number()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("mpv did not open " + videos.front());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

MpvPlayer::~MpvPlayer() {
    if (control_ != nullptr) {
        control_->send(tool::Json::array({"quit"}));
    }
    waitForExit(5000);
}

void MpvPlayer::command(const tool::Json& command) {
    const tool::Json reply = control_->request(command, 5000);
    const std::string& error = tool::textOf(tool::member(reply, "error"));
    if (error != "success") {
        throw std::runtime_error("mpv refused " + command.dump() + ": " + error);
    }
    // The control connection's events are of no interest; dropping them keeps memory flat.
    std::vector<tool::MpvMessage> ignored;
    control_->readMessages(ignored);
}

tool::Json MpvPlayer::property(const std::string& name) {
    return tool::member(control_->request(tool::Json::array({"get_property", name}), 5000), "data");
}

bool MpvPlayer::waitForExit(int timeoutMs) {
    int status = 0;
    return process_->waitForExit(timeoutMs, status);
}

std::string programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::error_code error;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate.string();
        }
    }
    return "";
}

}  // namespace immersa::test
