// The namespace is entered with setns on the calling thread only; threads and processes started
// from it afterwards inherit it.
#include "OladNamespace.h"

#include "support/ProcessRun.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace immersa::test {

namespace {

std::string uniqueName() {
    static std::atomic<int> count{0};
    return "immersa-room-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

}  // namespace

bool OladNamespace::start(const std::string& protocol, std::string& reason) {
    name_ = uniqueName();
    const ProcessResult made =
        runProcess({IMMERSA_ROOM_OLAD_SCRIPT, "start", name_, folder_.path(), protocol});
    if (made.exitStatus != 0) {
        reason = "no olad in a private network namespace: " + made.err;
        return false;
    }
    started_ = true;
    ownNamespace_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
    const bool entered = ownNamespace_ >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) {
        ::close(target);
    }
    if (!entered) {
        reason = "cannot enter the network namespace " + name_;
        return false;
    }
    return true;
}

OladNamespace::~OladNamespace() {
    if (ownNamespace_ >= 0) {
        ::setns(ownNamespace_, CLONE_NEWNET);
        ::close(ownNamespace_);
    }
    if (started_) {
        runProcess({IMMERSA_ROOM_OLAD_SCRIPT, "stop", name_, folder_.path()});
    }
}

std::vector<int> OladNamespace::channels(std::size_t count, int universe) const {
    const ProcessResult page =
        runProcess({"curl", "-s", "--max-time", "2",
                    "http://127.0.0.1:9090/get_dmx?u=" + std::to_string(universe)});
    const nlohmann::json reply = nlohmann::json::parse(page.out, nullptr, false);
    std::vector<int> values;
    if (reply.is_object() && reply.contains("dmx") && reply["dmx"].is_array()) {
        for (const auto& value : reply["dmx"]) {
            if (values.size() < count && value.is_number_integer()) {
                values.push_back(value.get<int>());
            }
        }
    }
    return values;
}

std::vector<int> OladNamespace::waitFor(const std::vector<int>& expected, int timeoutMs,
                                        int universe) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<int> seen = channels(expected.size(), universe);
    while (seen != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = channels(expected.size(), universe);
    }
    return seen;
}

}  // namespace immersa::test
