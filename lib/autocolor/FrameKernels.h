// The innermost loops of automatic colour: sums of the bytes of many pixels, kept apart by their
// position within the pixel (which byte is red depends on the pixel format, so that is decided by
// the caller), which the colour algorithm runs over every run of pixels of one region; and the
// copy of a frame that a threaded controller makes on the host's thread.
#ifndef IMMERSA_AUTOCOLOR_FRAMEKERNELS_H
#define IMMERSA_AUTOCOLOR_FRAMEKERNELS_H

#include <cstddef>
#include <cstdint>

namespace immersa {

// byte[k] is the sum of byte k of every pixel added; sums wrap around at 2^32 as the region sums
// they go into do. Formats have 3 or 4 bytes per pixel; byte[3] stays 0 for three.
struct PixelByteSums {
    std::uint32_t byte[4] = {0, 0, 0, 0};
};

// Adds pixelCount neighbouring pixels starting at pixels. bytesPerPixel is 3 or 4. Reads exactly
// the pixelCount × bytesPerPixel bytes, nothing around them.
void addPixelRun(const std::uint8_t* pixels, std::size_t pixelCount, std::uint32_t bytesPerPixel,
                 PixelByteSums& sums);

// Adds groupCount groups of four neighbouring pixels, the first starting at first and each next
// one groupStride bytes after the previous one. Reads exactly the groups' bytes.
void addPixelGroups(const std::uint8_t* first, std::size_t groupCount, std::size_t groupStride,
                    std::uint32_t bytesPerPixel, PixelByteSums& sums);

// Copies count bytes. From kStreamingCopySize bytes on, the copy bypasses the caches where the
// processor allows: such a frame does not stay in them until the workers read it, and writing
// around them spares the host the reads of whatever the workers left cached there. The copy is
// complete before the call returns, for any thread that synchronises with the caller afterwards.
constexpr std::size_t kStreamingCopySize = std::size_t{8} << 20;
void copyFrameBytes(std::uint8_t* destination, const std::uint8_t* source, std::size_t count);

}  // namespace immersa

#endif
