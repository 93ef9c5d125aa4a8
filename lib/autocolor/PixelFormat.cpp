// The channel positions of the five pixel formats.
#include "PixelFormat.h"

namespace immersa {

PixelLayout pixelLayoutOf(int pixelFormat) {
    switch (pixelFormat) {
        case kPixelRGB24:
            return {3, 0, 1, 2, -1};
        case kPixelRGBA:
            return {4, 0, 1, 2, 3};
        case kPixelARGB:
            return {4, 1, 2, 3, 0};
        case kPixelBGR24:
            return {3, 2, 1, 0, -1};
        case kPixelBGRA:
            return {4, 2, 1, 0, 3};
        default:
            return {0, -1, -1, -1, -1};
    }
}

}  // namespace immersa
