// The worker pool: one run of the callback per worker with its own position, dispatches one after
// another, and pools that are made and ended many times.
#include "autocolor/WorkerPool.h"

#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace immersa {
namespace {

// What the callback of these tests writes down; shared by the workers of a dispatch.
struct Record {
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // (index, count) per call
};

void noteSlot(void* job, WorkerSlot* slot) {
    auto& record = *static_cast<Record*>(job);
    std::lock_guard<std::mutex> guard(record.mutex);
    record.seen.emplace_back(slot->index, slot->count);
}

TEST(WorkerPool, EveryWorkerRunsTheJobOnceWithItsOwnPosition) {
    for (std::uint32_t workers : {1u, 4u, 7u}) {
        WorkerPool pool(workers);
        ASSERT_EQ(pool.workerCount(), workers);
        for (int round = 0; round < 3; ++round) {
            Record record;
            EXPECT_EQ(pool.dispatch(noteSlot, &record), 0);
            // dispatch has returned: every call has been made
            std::sort(record.seen.begin(), record.seen.end());
            ASSERT_EQ(record.seen.size(), workers);
            for (std::uint32_t k = 0; k < workers; ++k) {
                EXPECT_EQ(record.seen[k], std::make_pair(k, workers));
            }
        }
    }
}

TEST(WorkerPool, OneWorkerPerProcessorAndAtLeastOne) {
    const WorkerPool pool;
    EXPECT_EQ(pool.workerCount(), platform::processorCount());
    EXPECT_GE(platform::processorCount(), 1u);
    EXPECT_EQ(WorkerPool(0).workerCount(), 1u);
}

TEST(WorkerPool, WithoutACallbackNothingRuns) {
    WorkerPool pool(3);
    Record record;
    EXPECT_EQ(pool.dispatch(nullptr, &record), -1);
    EXPECT_EQ(pool.dispatch(noteSlot, &record), 0);
    EXPECT_EQ(record.seen.size(), 3u);  // one run per worker, none left over from the first call
}

// Two threads dispatch on one pool; a job's calls never overlap another job's calls.
struct Overlap {
    std::atomic<int> inFlight[2] = {{0}, {0}};
    std::atomic<int> overlaps{0};
    std::atomic<int> calls{0};
};

struct TaggedJob {
    Overlap* overlap;
    int tag;
};

void checkAlone(void* job, WorkerSlot*) {
    auto& tagged = *static_cast<TaggedJob*>(job);
    Overlap& overlap = *tagged.overlap;
    overlap.inFlight[tagged.tag]++;
    if (overlap.inFlight[1 - tagged.tag] != 0) {
        overlap.overlaps++;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (overlap.inFlight[1 - tagged.tag] != 0) {
        overlap.overlaps++;
    }
    overlap.calls++;
    overlap.inFlight[tagged.tag]--;
}

TEST(WorkerPool, DispatchesFromTwoThreadsRunOneAfterTheOther) {
    WorkerPool pool(4);
    Overlap overlap;
    auto dispatchMany = [&](int tag) {
        TaggedJob job{&overlap, tag};
        for (int i = 0; i < 50; ++i) {
            pool.dispatch(checkAlone, &job);
        }
    };
    std::thread other(dispatchMany, 1);
    dispatchMany(0);
    other.join();
    EXPECT_EQ(overlap.overlaps, 0);
    EXPECT_EQ(overlap.calls, 2 * 50 * 4);
}

// Counts the worker threads that have ended after running a job: a thread-local object that a
// job creates is destroyed when its thread ends. It takes its time, so that a pool that let its
// threads end on their own, unjoined, would be caught before they are done.
std::atomic<int> endedWorkers{0};
struct EndOfThread {
    ~EndOfThread() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++endedWorkers;
    }
};

void noteSlotAndThreadEnd(void* job, WorkerSlot* slot) {
    thread_local EndOfThread marker;
    (void)marker;
    noteSlot(job, slot);
}

// Destruction ends every worker before it returns, whether the pool is idle, has just finished a
// job or was never given one; no callback runs during destruction.
TEST(WorkerPool, PoolsAreMadeAndEndedWithoutHangingIdleOrJustAfterAJob) {
    for (int i = 0; i < 100; ++i) {
        endedWorkers = 0;
        Record record;
        {
            WorkerPool pool(4);
            if (i % 2 == 0) {
                EXPECT_EQ(pool.dispatch(noteSlotAndThreadEnd, &record), 0);
            }
            if (i % 4 == 0) {
                EXPECT_EQ(pool.dispatch(noteSlotAndThreadEnd, &record), 0);
            }
            EXPECT_EQ(endedWorkers, 0);
        }
        const std::size_t jobs = (i % 2 == 0 ? 1 : 0) + (i % 4 == 0 ? 1 : 0);
        EXPECT_EQ(record.seen.size(), 4 * jobs) << "pool " << i;
        // every worker that ran a job has ended by the time destruction returned
        EXPECT_EQ(endedWorkers, jobs > 0 ? 4 : 0) << "pool " << i;
    }
}

}  // namespace
}  // namespace immersa
