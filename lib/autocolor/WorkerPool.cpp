// The worker pool: threads started once, woken per dispatch by their start events, and waited for
// through their done events (one after the other: a wait for all of them is a wait for each).
#include "WorkerPool.h"

#include "platform/Processor.h"

namespace immersa {

WorkerPool::WorkerPool() : WorkerPool(platform::processorCount()) {}

WorkerPool::WorkerPool(std::uint32_t workerCount) : count(workerCount > 0 ? workerCount : 1) {
    slots.reserve(count);
    try {
        for (std::uint32_t k = 0; k < count; ++k) {
            auto slot = std::make_unique<WorkerSlot>();
            slot->index = k;
            slot->count = count;
            WorkerSlot* started = slot.get();
            slots.push_back(std::move(slot));
            started->thread = std::thread(workerLoop, started);
        }
    } catch (...) {
        // A thread that could not be started: the ones already running must not outlive the pool.
        stopWorkers();
        throw;
    }
}

WorkerPool::~WorkerPool() {
    // Waits for a dispatch that is still running on another thread.
    std::lock_guard<std::mutex> guard(poolLock);
    stopWorkers();
}

void WorkerPool::stopWorkers() {
    for (auto& slot : slots) {
        {
            // Taken only between two jobs: a job in flight is finished first.
            std::lock_guard<std::mutex> guard(slot->lock);
            slot->running = false;
        }
        slot->startEvent.set();
    }
    for (auto& slot : slots) {
        if (slot->thread.joinable()) {
            slot->thread.join();
        }
    }
}

void WorkerPool::workerLoop(WorkerSlot* slot) {
    for (;;) {
        slot->startEvent.wait();
        slot->startEvent.reset();
        bool signalDone = false;
        {
            std::lock_guard<std::mutex> guard(slot->lock);
            if (!slot->running) {
                return;
            }
            if (slot->callback != nullptr) {
                slot->callback(slot->job, slot);
            }
            signalDone = slot->signalDone;
        }
        if (signalDone) {
            slot->doneEvent.set();
        }
    }
}

int WorkerPool::dispatch(WorkerCallback callback, void* job) {
    if (callback == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> guard(poolLock);
    for (auto& slot : slots) {
        std::lock_guard<std::mutex> slotGuard(slot->lock);
        slot->job = job;
        slot->signalDone = true;
        slot->callback = callback;
        slot->startEvent.set();
    }
    for (auto& slot : slots) {
        slot->doneEvent.wait();
    }
    for (auto& slot : slots) {
        slot->doneEvent.reset();
    }
    return 0;
}

}  // namespace immersa
