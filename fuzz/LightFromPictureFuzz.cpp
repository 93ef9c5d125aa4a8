// libFuzzer target: automatic colour in direct mode, as lightFromPicture drives it, with a random
// frame size, pixel format code, sampling steps, summing variant and frame bytes. The frame is
// exactly as large as its size and format say, so any read beyond it is caught. Every result must
// be one the controller defines, and every region colour a colour.
#include "autocolor/AutoColorController.h"
#include "autocolor/ColorAlgorithm.h"
#include "autocolor/PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The fields a run takes from the front of the input; the rest is the frame's byte pattern.
struct Settings {
    std::uint32_t width;
    std::uint32_t height;
    int pixelFormat;
    int stepX;
    int stepY;
    bool fourPixelGroups;
    bool offerOtherSize;  // a size other than the controller's, as a confused host might
};

constexpr std::size_t kSettingsBytes = 12;
constexpr std::uint32_t kLargestSide = 320;  // keeps one run well below a millisecond

Settings settingsFrom(const std::uint8_t* data) {
    static const int kFormats[] = {256, 512, 768, 1024, 1280, 0, 1281};
    Settings settings{};
    settings.width = 1 + (static_cast<std::uint32_t>(data[0] | data[1] << 8) % kLargestSide);
    settings.height = 1 + (static_cast<std::uint32_t>(data[2] | data[3] << 8) % kLargestSide);
    const std::uint8_t choice = data[4] % 8;
    if (choice < 7) {
        settings.pixelFormat = kFormats[choice];
    } else {
        std::int32_t raw;
        std::memcpy(&raw, data + 5, sizeof raw);
        settings.pixelFormat = raw;
    }
    settings.stepX = static_cast<std::int8_t>(data[9]);
    settings.stepY = static_cast<std::int8_t>(data[10]);
    settings.fourPixelGroups = (data[11] & 1) != 0;
    settings.offerOtherSize = (data[11] & 2) != 0;
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSettingsBytes) {
        return 0;
    }
    const Settings settings = settingsFrom(data);
    const std::uint8_t* pattern = data + kSettingsBytes;
    const std::size_t patternSize = size - kSettingsBytes;

    const immersa::PixelLayout layout = immersa::pixelLayoutOf(settings.pixelFormat);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(settings.width) * settings.height *
                                    (layout.bytesPerPixel > 0 ? layout.bytesPerPixel : 4));
    for (std::size_t i = 0; i < frame.size() && patternSize > 0; ++i) {
        frame[i] = pattern[i % patternSize];
    }

    auto algorithm = std::make_unique<immersa::ColorAlgorithm>(settings.height, settings.width);
    const immersa::ColorAlgorithm& sums = *algorithm;
    immersa::AutoColorController controller(nullptr, std::move(algorithm), false);
    controller.setSteps(settings.stepX, settings.stepY);
    controller.setUseFourPixelGroups(settings.fourPixelGroups);
    const float offeredWidth =
        static_cast<float>(settings.width + (settings.offerOtherSize ? 1 : 0));
    const int result = controller.processFrame(frame.data(), settings.pixelFormat, offeredWidth,
                                               static_cast<float>(settings.height));

    const bool sampled = layout.bytesPerPixel > 0 && !settings.offerOtherSize;
    if (result != (sampled ? immersa::kFrameProcessed : immersa::kFrameNotSampled)) {
        __builtin_trap();
    }
    for (int region = 0; region <= 9; ++region) {
        const immersa::RegionColor color = sums.regionColor(region);
        for (int component : {color.red, color.green, color.blue}) {
            if (component < 0 || component > 255) {
                __builtin_trap();
            }
        }
        if (region >= 1 && region <= 8 &&
            sums.locationOf(region).rfind("urn:mpeg:mpeg-v:01-SI-LocationCS-NS:", 0) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
