// The facade's life, playback, device switches and error queries. Everything that reaches the
// drivers goes through the shared device registry, and does nothing when the registry could not be
// created. Loads are in ImmersaLoading.cpp, automatic colour in ImmersaAutoColor.cpp.
//
// No operation here lets an exception out to the host: what a driver throws, and a failed
// allocation, are stopped at the edge, reported on standard error, and the operation gives its
// neutral result.
#include <immersa/Immersa.h>

#include "devices/DeviceContext.h"
#include "devices/DispatchTime.h"
#include "devices/ExceptionBarrier.h"

namespace {

constexpr std::size_t kMaxReportedErrors = 255;

}  // namespace

Immersa::Immersa(bool threadedColor, bool driverFlag, bool autoColor, unsigned int frameWidth,
                 unsigned int frameHeight)
    : deviceContext(immersa::DeviceContext::acquire(driverFlag)),
      frameWidth(frameWidth),
      frameHeight(frameHeight),
      threadedColor(threadedColor),
      mediaTime(0.0),
      effectsLoaded(false),
      autoColor(false),
      timeScale(0) {
    if (autoColor) {
        activateAutoColor();
    }
    activateAllDevices(true);
}

Immersa::~Immersa() {
    // The controller's thread may be sending colours through the registry: it goes first.
    if (colorController != nullptr) {
        tearDownAutoColor();
    }
    // The registry reference is released even when its creation failed: every acquire counts.
    immersa::DeviceContext::release();
}

Immersa& Immersa::operator=(const Immersa& other) {
    if (this == &other) {
        return *this;
    }
    // Each facade holds its own registry reference, acquired at construction and released at
    // destruction; the registry is one per process, so taking the other's pointer changes no
    // count. The controller is counted by the shared pointer: this facade's previous one goes
    // when its last holder lets go of it.
    deviceContext = other.deviceContext;
    colorController = other.colorController;
    frameWidth = other.frameWidth;
    frameHeight = other.frameHeight;
    threadedColor = other.threadedColor;
    mediaTime = other.mediaTime;
    effectsLoaded = other.effectsLoaded;
    autoColor = other.autoColor;
    timeScale = other.timeScale;
    // The texts the other facade reported stay its own; this one's reported texts stay readable
    // until its next collection.
    return *this;
}

bool Immersa::playEffectAtTimeAbs(double t) {
    if (!effectsLoaded) {
        return false;
    }
    const bool played = deviceContext != nullptr &&
                        immersa::resultStoppingExceptions("playEffectAtTimeAbs", false, [&] {
                            return deviceContext->playAtTime(immersa::roundToTenth(t));
                        });
    mediaTime = t;
    return played;
}

bool Immersa::playEffectAtTimeRel(double dt) {
    if (!effectsLoaded) {
        return false;
    }
    mediaTime += dt;
    return deviceContext != nullptr &&
           immersa::resultStoppingExceptions("playEffectAtTimeRel", false, [&] {
               return deviceContext->playAtTime(immersa::roundToTenth(mediaTime));
           });
}

int Immersa::reset() {
    mediaTime = 0.0;
    return 0;
}

int Immersa::setVideoLength(double length) {
    if (deviceContext != nullptr) {
        immersa::runStoppingExceptions("setVideoLength",
                                       [&] { deviceContext->setVideoLength(length); });
    }
    return 0;
}

int Immersa::activateDevice(unsigned int deviceType, bool on) {
    if (deviceContext != nullptr) {
        immersa::runStoppingExceptions(
            "activateDevice", [&] { deviceContext->activateByDeviceType(deviceType, on); });
    }
    return 0;
}

int Immersa::activateAllDevices(bool on) {
    if (deviceContext != nullptr) {
        immersa::runStoppingExceptions("activateAllDevices",
                                       [&] { deviceContext->activateAll(on); });
    }
    return 0;
}

bool Immersa::isEffectsLoaded() {
    return effectsLoaded;
}

bool Immersa::isAutoColor() {
    return autoColor;
}

unsigned long Immersa::getTimeScale() {
    return timeScale;
}

int Immersa::getDeviceContextErrorMessage() {
    return deviceContext != nullptr ? deviceContext->getErrorCode() : 0;
}

int Immersa::getDeviceErrorMessages(_pair& out) {
    reportedErrors.clear();
    out.messageCount = 0;
    if (deviceContext == nullptr) {
        return 0;
    }
    immersa::runStoppingExceptions("getDeviceErrorMessages", [&] {
        // Collecting clears the drivers' errors, so messages beyond the record's room are lost.
        std::vector<std::string> collected = deviceContext->collectErrorMessages();
        if (collected.empty() || collected.size() > kMaxReportedErrors) {
            return;
        }
        reportedErrors = std::move(collected);
        for (std::size_t i = 0; i < reportedErrors.size(); ++i) {
            out.messages[i] = reportedErrors[i].c_str();
        }
        out.messageCount = static_cast<std::int32_t>(reportedErrors.size());
    });
    return 0;
}
