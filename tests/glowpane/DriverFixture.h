// The simulation driver object driven directly, without a display: effects owned by the test,
// handed to the driver as the library would, and the paint state read back.
#ifndef IMMERSA_TESTS_GLOWPANE_DRIVERFIXTURE_H
#define IMMERSA_TESTS_GLOWPANE_DRIVERFIXTURE_H

#include "PaintState.h"
#include "debugInterface.h"

#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace glowpane::test {

using immersa::test::ScopedEnvironment;
using immersa::test::StdoutCapture;

using Attributes = std::map<std::string, std::string>;

class DriverFixture : public testing::Test {
  protected:
    DriverFixture() {
        StdoutCapture quiet;  // the module line and the no-display line
        driver = started(std::make_unique<debugInterface>());
        quiet.text();
    }

    // Waits until the driver's window thread has said what it has to say.
    template <typename Driver>
    static Driver started(Driver driver) {
        driver->window()->waitUntilStarted();
        return driver;
    }

    EffectEntry* add(std::int32_t kind, double time, Attributes attributes = {}) {
        auto effect = std::make_unique<EffectEntry>();
        effect->kind = kind;
        effect->time = time;
        effect->attributes = std::move(attributes);
        owned.push_back(std::move(effect));
        return owned.back().get();
    }

    // Hands every effect made so far to the driver.
    void handOver() {
        std::vector<EffectEntry*> list;
        for (const auto& effect : owned) {
            list.push_back(effect.get());
        }
        driver->setEffects(list);
    }

    // Ticks at from, from + 0.1, ... up to to (in whole tenths).
    void tickThrough(double from, double to) {
        for (long tenth = std::lround(from * 10); tenth <= std::lround(to * 10); ++tenth) {
            driver->playEffectAtTime(static_cast<double>(tenth) / 10.0);
        }
    }

    static float sideFill() { return paintState().sideGauges[0].fill.load(); }
    static float bottomFill() { return paintState().bottomGauge.fill.load(); }

    ScopedEnvironment noDisplay = ScopedEnvironment::unset("DISPLAY");
    std::vector<std::unique_ptr<EffectEntry>> owned;
    std::unique_ptr<debugInterface> driver;
};

}  // namespace glowpane::test

#endif
