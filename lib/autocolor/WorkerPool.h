// The worker pool of automatic colour: one thread per processor, made once, each running the same
// job with its own position so that it can pick its share (a band of the frame's rows).
// Colour controller thread -> here -> colour algorithm.
#ifndef IMMERSA_AUTOCOLOR_WORKERPOOL_H
#define IMMERSA_AUTOCOLOR_WORKERPOOL_H

#include "ManualResetEvent.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace immersa {

struct WorkerSlot;

// The work of one dispatch: called once on every worker with the job and that worker's slot.
using WorkerCallback = void (*)(void* job, WorkerSlot* slot);

// What one worker thread works from. The fields below lock are written by a dispatch (and by
// destruction) only while it holds lock, and read by the worker only while it holds it.
struct WorkerSlot {
    std::thread thread;
    std::uint32_t index = 0;  // 0 to count - 1
    std::uint32_t count = 0;  // workers in the pool
    std::mutex lock;          // held by the worker for the whole callback
    ManualResetEvent startEvent;
    ManualResetEvent doneEvent;
    bool running = true;
    bool signalDone = false;
    void* job = nullptr;
    WorkerCallback callback = nullptr;
};

// The pool owns its threads; the job belongs to whoever dispatches it. Destroy the pool on a
// thread that is not dispatching on it.
class WorkerPool {
  public:
    // One worker per processor.
    WorkerPool();
    // workerCount workers (at least 1), whatever the processors.
    explicit WorkerPool(std::uint32_t workerCount);
    // Each worker finishes the job it runs, if any, and leaves; then its thread is joined.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs callback(job, slot) once on every worker and returns 0 when all of them have finished.
    // -1, and no worker woken, when callback is missing. Dispatches from several threads run one
    // after another.
    int dispatch(WorkerCallback callback, void* job);

    std::uint32_t workerCount() const { return count; }

  private:
    static void workerLoop(WorkerSlot* slot);
    void stopWorkers();

    std::uint32_t count;
    std::vector<std::unique_ptr<WorkerSlot>> slots;
    std::mutex poolLock;  // held by a dispatch from its start to its end
};

}  // namespace immersa

#endif
