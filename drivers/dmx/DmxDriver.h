// The DMX driver: plays the effects and automatic colour on the fixtures of a real room, over
// E1.31 (sACN) or Art-Net. Library -> this driver -> room state -> output thread -> network.
#ifndef DMX_DMXDRIVER_H
#define DMX_DMXDRIVER_H

#include "OutputLoop.h"
#include "Patch.h"
#include "Room.h"

#include <immersa/DeviceInterface.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dmx {

// The device-type codes of the fixtures other than lights: this base plus the effect kind.
constexpr std::int32_t kDeviceTypeBase = 1000;
constexpr std::int32_t kAutoColourDeviceType = 100;

// Threads: every call but setColor and colorFrameDone comes on the host thread, which alone
// starts and stops the output thread; setColor and colorFrameDone may come on the library's
// automatic-colour thread. room_ is shared by all of them and the output thread, under roomMutex_;
// the pending error is shared with the output thread, under errorMutex_.
class DmxDriver : public DeviceInterface {
  public:
    // Reads the patch file at patchPath. With a mistake in it (or none there) the driver prints
    // the one message, reports it through the error protocol and sends nothing.
    explicit DmxDriver(const std::string& patchPath, std::vector<EffectEntry*> effects = {});
    // Zeros and stream-terminated packets on every output, then the output thread's end.
    ~DmxDriver() override;

    bool playEffectAtTime(double time) override;
    void setColor(std::string location, int red, int green, int blue) override;
    void colorFrameDone() override;
    void activateAllDevices(bool on) override;
    void activateDevice(unsigned int deviceType, bool on) override;
    void setAutoColorMode(bool on) override;
    std::string getErrorMessage() override;
    bool hasError() override;
    void clearError() override;
    void setEffects(std::vector<EffectEntry*> effects) override;
    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override;

    bool hasPatch() const { return room_ != nullptr; }
    bool sending() const { return output_ != nullptr && output_->running(); }
    // The universes the output thread would send at now, for tests.
    std::vector<Universe> frameAt(double now);

  private:
    void report(const std::string& message);

    std::mutex roomMutex_;
    std::unique_ptr<Room> room_;  // none without a valid patch
    std::mutex errorMutex_;
    std::string pendingError_;
    std::unique_ptr<OutputLoop> output_;  // last member: its thread ends first
};

}  // namespace dmx

#endif
