// `immersa room test`: makes each device of a patch do something a person can see, one after
// another, through the patch's real outputs: each light red, green, blue and white, each level
// device 50 % and 100 %, each relay on (its safety limits hold). Zeros when it ends.
#ifndef IMMERSA_TOOLS_DEVICETEST_H
#define IMMERSA_TOOLS_DEVICETEST_H

#include "Patch.h"
#include "Timeline.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

// One step of the sequence: a fixture in one state for one step's time.
struct DeviceTestStep {
    std::size_t fixture = 0;
    std::string what;  // "red", "50 %", "on"
    room::FixtureState state;
};

// The steps for fixtures (indices into patch.fixtures), in that order.
std::vector<DeviceTestStep> deviceTestSteps(const room::Patch& patch,
                                            const std::vector<std::size_t>& fixtures);

// What a run needs from outside: how long a step lasts, whether a stop was asked (checked
// between steps and while holding), and, for a hold, the wait for Enter.
struct DeviceTestRun {
    double stepSeconds = 1.0;
    std::function<bool()> stopRequested = [] { return false; };
    // Set: the last fixture's last step is held until this returns (Enter, or a stop).
    std::function<void()> waitWhileHeld;
};

// Plays the steps through the patch's outputs, printing each on out; false with the reason in
// error when an output cannot open. Every output has sent its zeros when it returns.
bool runDeviceTest(const room::Patch& patch, const std::string& patchName,
                   const std::vector<DeviceTestStep>& steps, const DeviceTestRun& run,
                   std::ostream& out, std::string& error);

}  // namespace immersa::tool

#endif
