// Frames for the automatic-colour tests: rows of pixels without padding, filled with one pixel
// value, with random bytes, or with one pixel value at chosen places.
#ifndef IMMERSA_TESTS_AUTOCOLOR_FRAMES_H
#define IMMERSA_TESTS_AUTOCOLOR_FRAMES_H

#include <cstdint>
#include <random>
#include <vector>

namespace immersa::test {

using Frame = std::vector<std::uint8_t>;

// width × height copies of pixel (whose size is the bytes per pixel).
inline Frame uniformFrame(std::uint32_t width, std::uint32_t height,
                          const std::vector<std::uint8_t>& pixel) {
    Frame frame;
    frame.reserve(static_cast<std::size_t>(width) * height * pixel.size());
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        frame.insert(frame.end(), pixel.begin(), pixel.end());
    }
    return frame;
}

// Every byte drawn from 0 to 255, the same bytes for the same seed.
inline Frame randomFrame(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel,
                         std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Frame frame(static_cast<std::size_t>(width) * height * bytesPerPixel);
    for (std::uint8_t& value : frame) {
        value = static_cast<std::uint8_t>(byte(generator));
    }
    return frame;
}

// Sets the pixel at (column, row) of a frame that is width pixels wide.
inline void setPixel(Frame& frame, std::uint32_t width, std::uint32_t column, std::uint32_t row,
                     const std::vector<std::uint8_t>& pixel) {
    const std::size_t at = (static_cast<std::size_t>(row) * width + column) * pixel.size();
    for (std::size_t k = 0; k < pixel.size(); ++k) {
        frame[at + k] = pixel[k];
    }
}

}  // namespace immersa::test

#endif
