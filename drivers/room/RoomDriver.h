// The room driver: plays the effects and automatic colour on the devices of a real room, whatever
// they speak. Library -> this driver -> room engine -> frame thread -> outputs -> network.
#ifndef ROOM_ROOMDRIVER_H
#define ROOM_ROOMDRIVER_H

#include "FrameLoop.h"
#include "Patch.h"
#include "Room.h"
#include "dmx/DmxUniverse.h"

#include <immersa/DeviceInterface.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace room {

// The device-type codes of the fixtures other than lights: this base plus the effect kind.
constexpr std::int32_t kDeviceTypeBase = 1000;
constexpr std::int32_t kAutoColourDeviceType = 100;
// The environment variable in which a host names the description it plays.
constexpr const char* kDescriptionVariable = "IMMERSA_DESCRIPTION";

// Threads: every call but setColor and colorFrameDone comes on the host thread, which alone
// starts and stops the frame thread; setColor and colorFrameDone may come on the library's
// automatic-colour thread. room_ is shared by all of them and the frame thread, under roomMutex_;
// the pending error is shared with the frame thread, under errorMutex_.
class RoomDriver : public DeviceInterface {
  public:
    // Reads the patch file at patchPath. With a mistake in it (or none there) the driver prints
    // the one message, reports it through the error protocol and sends nothing.
    explicit RoomDriver(const std::string& patchPath, std::vector<EffectEntry*> effects = {});
    // Every output's end of run (zeros, end of stream), then the frame thread's end.
    ~RoomDriver() override;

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
    // The frame the frame thread would send at now, and its DMX universes, for tests.
    Frame frameAt(double now);
    std::vector<Universe> universesAt(double now);

  private:
    void report(const std::string& message);

    std::mutex roomMutex_;
    std::unique_ptr<Room> room_;  // none without a valid patch
    std::mutex errorMutex_;
    std::string pendingError_;
    std::unique_ptr<FrameLoop> output_;  // last member: its thread ends first
};

}  // namespace room

#endif
