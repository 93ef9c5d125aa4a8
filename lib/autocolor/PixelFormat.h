// The five pixel formats a host may hand to automatic colour, by their codes, and where each
// channel sits within a pixel. Facade (lightFromPicture) -> controller -> colour algorithm.
#ifndef IMMERSA_AUTOCOLOR_PIXELFORMAT_H
#define IMMERSA_AUTOCOLOR_PIXELFORMAT_H

#include <cstdint>

namespace immersa {

// Byte orders within a pixel; frames are rows of pixels, first row first, without padding.
constexpr int kPixelRGB24 = 256;   // red, green, blue
constexpr int kPixelRGBA = 512;    // red, green, blue, alpha
constexpr int kPixelARGB = 768;    // alpha, red, green, blue
constexpr int kPixelBGR24 = 1024;  // blue, green, red
constexpr int kPixelBGRA = 1280;   // blue, green, red, alpha

// Byte positions of the channels within one pixel; alpha is -1 for the three-byte formats, whose
// alpha counts as 0.
struct PixelLayout {
    std::uint32_t bytesPerPixel;
    int red;
    int green;
    int blue;
    int alpha;
};

// The layout of pixelFormat; bytesPerPixel 0 for a code that is none of the five.
PixelLayout pixelLayoutOf(int pixelFormat);

}  // namespace immersa

#endif
