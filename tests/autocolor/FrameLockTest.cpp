// The colour controller's frame lock: the controller thread, which waits without limit, gets the
// lock before a host that tries for a moment, again and again; and the host's try gives up while
// the lock is held.
#include "autocolor/FrameLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace immersa {
namespace {

using namespace std::chrono_literals;

TEST(FrameLock, AHostTryGivesUpWhileTheLockIsHeldAndTakesAFreeOne) {
    FrameLock lock;
    lock.lock();
    bool taken = true;
    std::thread host([&] { taken = lock.try_lock_for(2ms); });
    host.join();
    EXPECT_FALSE(taken);
    lock.unlock();
    ASSERT_TRUE(lock.try_lock_for(0ms));
    lock.unlock();
}

// The host offers frames back to back: it takes the lock for a moment (to copy a frame), lets it
// go and at once tries again, each try waiting up to 1 ms. A plain mutex lets such a host take it
// again and again while the controller waits; the frame lock hands it to the controller at the
// host's next release: at most the hold in progress and a try already under way come first.
TEST(FrameLock, AWaiterWithoutLimitGetsTheLockAtTheNextReleaseOfAHostThatTriesAgainAndAgain) {
    for (int round = 0; round < 5; ++round) {
        FrameLock lock;
        std::atomic<int> hostHolds{0};
        std::atomic<bool> stop{false};
        std::thread host([&] {
            // a lock that starves the waiter gets it released at the latest here
            const auto deadline = std::chrono::steady_clock::now() + 3s;
            while (!stop && std::chrono::steady_clock::now() < deadline) {
                if (lock.try_lock_for(1ms)) {
                    ++hostHolds;
                    const auto busyUntil = std::chrono::steady_clock::now() + 1ms;
                    while (std::chrono::steady_clock::now() < busyUntil) {
                    }
                    lock.unlock();
                }
            }
        });
        while (hostHolds < 10) {
            std::this_thread::yield();
        }
        const int before = hostHolds;
        lock.lock();
        const int holdsWhileWaiting = hostHolds - before;
        lock.unlock();
        stop = true;
        host.join();
        EXPECT_LE(holdsWhileWaiting, 2) << "round " << round;
    }
}

}  // namespace
}  // namespace immersa
