// The manual-reset event that hands work to the pool's workers and the colour controller's
// thread: once set it wakes every waiter and stays set, however often it is waited for, until it
// is reset; after a reset a waiter blocks until the next set.
#include "autocolor/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace immersa {
namespace {

using namespace std::chrono_literals;

// Generous: only a fault makes a wait run into it.
constexpr auto kWoken = 10s;

TEST(ManualResetEvent, ASetWakesEveryWaiterAndStaysSetUntilReset) {
    ManualResetEvent event;
    std::vector<std::future<void>> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.push_back(std::async(std::launch::async, [&] { event.wait(); }));
    }
    std::this_thread::sleep_for(10ms);  // let them block
    for (auto& waiter : waiters) {
        EXPECT_EQ(waiter.wait_for(0ms), std::future_status::timeout);
    }
    event.set();
    for (auto& waiter : waiters) {
        EXPECT_EQ(waiter.wait_for(kWoken), std::future_status::ready);
    }
    // still set: waits return at once, again and again
    auto again = std::async(std::launch::async, [&] {
        event.wait();
        event.wait();
    });
    EXPECT_EQ(again.wait_for(kWoken), std::future_status::ready);

    event.reset();
    event.reset();  // resetting twice is resetting once
    auto afterReset = std::async(std::launch::async, [&] { event.wait(); });
    EXPECT_EQ(afterReset.wait_for(30ms), std::future_status::timeout);
    event.set();
    EXPECT_EQ(afterReset.wait_for(kWoken), std::future_status::ready);

    // should a wait have been left blocked by a fault, these sets free it before the futures join
    for (int i = 0; i < 8; ++i) {
        event.set();
    }
}

TEST(ManualResetEvent, ASetBeforeTheWaitIsNotLost) {
    ManualResetEvent event;
    event.set();
    auto waiter = std::async(std::launch::async, [&] { event.wait(); });
    EXPECT_EQ(waiter.wait_for(kWoken), std::future_status::ready);
}

}  // namespace
}  // namespace immersa
