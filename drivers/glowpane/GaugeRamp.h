// The state behind one gauge of the simulator (wind or vibration): its level and the fade ramp
// that moves it.
#ifndef GLOWPANE_GAUGERAMP_H
#define GLOWPANE_GAUGERAMP_H

namespace glowpane {

struct GaugeRamp {
    // Percent of the gauge, 0 to 100 in normal use (not clamped); kept at single precision.
    double level = 0.0;
    // A fade ramp is under way (or its window has passed and the level stays).
    bool ramping = false;
    // Ramp length in seconds, from the effect's "fade".
    double fade = 0.0;
    // Ramp target minus startLevel.
    double span = 0.0;
    // The target level of the gauge's last activation.
    double previousTarget = 0.0;
    // The effect's "duration" in seconds as stored at activation; 0 once the effect has ended.
    double remaining = 0.0;
    // The level the ramp starts from, and the tick time at which the effect was handed on.
    double startLevel = 0.0;
    double startTime = 0.0;
};

}  // namespace glowpane

#endif
