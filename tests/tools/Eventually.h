// Waiting in a test for something another process or thread does: polls a condition, as a guard
// against a hang, never as a measurement.
#ifndef IMMERSA_TESTS_TOOLS_EVENTUALLY_H
#define IMMERSA_TESTS_TOOLS_EVENTUALLY_H

#include <chrono>
#include <functional>
#include <thread>

namespace immersa::test {

// Polls condition every 10 ms for at most timeoutMs; whether it held.
inline bool eventually(const std::function<bool()>& condition, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace immersa::test

#endif
