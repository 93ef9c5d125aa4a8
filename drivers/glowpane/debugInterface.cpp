// The driver's life, its effect list, its device types and the colour messages.
#include "debugInterface.h"

#include "PaintState.h"

#include <algorithm>

namespace {

// 100 takes automatic light colours; 200 and 300 only answer the library's device switches.
constexpr std::int32_t kDeviceTypes[] = {100, 200, 300};

}  // namespace

debugInterface::debugInterface(std::vector<EffectEntry*> initialEffects)
    : effects(std::move(initialEffects)) {
    glowpane::resetPaintGeometry(glowpane::paintState());
    windowHandle = glowpane::SimulatorWindow::start();
}

debugInterface::~debugInterface() {
    // The window thread is told to end and joined before the library may unload this plug-in.
    windowHandle.reset();
}

void debugInterface::setEffects(std::vector<EffectEntry*> list) {
    effects = std::move(list);
}

void debugInterface::getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) {
    if (deviceTypes == nullptr) {
        deviceTypes = new std::vector<std::int32_t>();
    }
    deviceTypes->insert(deviceTypes->end(), std::begin(kDeviceTypes), std::end(kDeviceTypes));
}

void debugInterface::setColor(std::string location, int red, int green, int blue) {
    const auto clamp = [](int value) {
        return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    };
    const glowpane::Rgb color{clamp(red), clamp(green), clamp(blue)};
    const std::vector<std::int32_t> cells = cellTable.lookup(location);
    glowpane::PaintState& state = glowpane::paintState();
    for (std::int32_t cell : cells) {
        state.cellColors[cell].store(color);
    }
    if (!cells.empty()) {
        requestRepaint();
    }
}

void debugInterface::requestRepaint() {
    if (windowHandle) {
        windowHandle->requestRepaint();
    }
}
