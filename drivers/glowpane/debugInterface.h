// glowpane's driver: simulates light, wind and vibration devices in a small window, so that a
// description can be tried without hardware. The library drives it through DeviceInterface only.
// Library -> this driver -> paint state -> window thread.
#ifndef GLOWPANE_DEBUGINTERFACE_H
#define GLOWPANE_DEBUGINTERFACE_H

#include "GaugeRamp.h"
#include "LocationCellTable.h"
#include "SimulatorWindow.h"

#include <immersa/DeviceInterface.h>

#include <memory>
#include <string>
#include <vector>

// Threads: setEffects, playEffectAtTime and playEffect come on the host thread, which alone owns
// the playback members and the gauges; setColor may come on the automatic-colour thread at the
// same time and touches only the (constant) cell table, the paint state and the repaint request.
class debugInterface : public DeviceInterface {
  public:
    // The effects are the library's; the driver only reads them and marks their lastPlayed.
    explicit debugInterface(std::vector<EffectEntry*> initialEffects = {});
    // Ends the window thread and waits for it before returning.
    ~debugInterface() override;

    bool playEffect(EffectEntry effect) override;
    bool playEffectAtTime(double time) override;
    void setColor(std::string location, int red, int green, int blue) override;
    void setEffects(std::vector<EffectEntry*> effects) override;
    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override;

    // Read access for tests and benchmarks.
    const glowpane::GaugeRamp& windState() const { return windGauge; }
    const glowpane::GaugeRamp& vibrationState() const { return vibrationGauge; }
    const glowpane::SimulatorWindow* window() const { return windowHandle.get(); }

  private:
    void applyGaugeEffect(glowpane::GaugeRamp& gauge, const EffectEntry& effect);
    void advanceRamp(glowpane::GaugeRamp& gauge, double time);
    void endExpiredEffect(glowpane::GaugeRamp& gauge, double time);
    bool checkIntensityRange(double value, const std::vector<std::string>& pieces);
    void publishLevels();
    void requestRepaint();

    double previousTime = 0.0;
    double lateWindow = 0.0;
    bool hasTicked = false;
    glowpane::GaugeRamp vibrationGauge;
    glowpane::GaugeRamp windGauge;
    glowpane::LocationCellTable cellTable;
    std::vector<EffectEntry*> effects;
    std::unique_ptr<glowpane::SimulatorWindow> windowHandle;
};

namespace glowpane {

// The pieces of text between space characters, empty pieces left out.
std::vector<std::string> splitOnSpaces(const std::string& text);

}  // namespace glowpane

#endif
