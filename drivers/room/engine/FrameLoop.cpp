// One thread for all outputs: one frame per wake, built only when an output is due.
#include "FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace room {

FrameLoop::FrameLoop(std::vector<std::unique_ptr<RoomOutput>> outputs, FrameSource source)
    : outputs_(std::move(outputs)), source_(std::move(source)) {}

FrameLoop::~FrameLoop() {
    stop();
}

double FrameLoop::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool FrameLoop::start(std::string& error) {
    if (running()) {
        return true;
    }
    if (!opened_) {
        for (const auto& output : outputs_) {
            if (!output->open(error)) {
                return false;
            }
        }
        opened_ = true;
    }
    const double start = now();
    for (const auto& output : outputs_) {
        output->begin(start);
    }
    stopRequested_ = false;
    thread_ = std::thread(&FrameLoop::run, this);
    return true;
}

void FrameLoop::stop() {
    if (!running()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool FrameLoop::waitUntil(double time) {
    std::unique_lock<std::mutex> lock(mutex_);
    // At most a second: a wait of "forever" (no outputs) would overflow the clock's type.
    const double wait = std::clamp(time - now(), 0.0, 1.0);
    wake_.wait_for(lock, std::chrono::duration<double>(wait), [this] { return stopRequested_; });
    return !stopRequested_;
}

void FrameLoop::run() {
    Frame frame;
    double earliest = now();
    while (waitUntil(earliest)) {
        const double time = now();
        bool built = false;
        earliest = std::numeric_limits<double>::infinity();
        for (const auto& output : outputs_) {
            if (output->nextDue() <= time) {
                if (!built) {
                    source_(time, frame);
                    built = true;
                }
                output->send(frame);
            }
            earliest = std::min(earliest, output->nextDue());
        }
    }
    for (const auto& output : outputs_) {
        output->end();
    }
}

}  // namespace room
