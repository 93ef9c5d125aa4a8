// The vector sums of runs and groups of pixels against a plain loop over the same bytes, over
// counts that leave every possible tail and cross the points where lanes are emptied, from
// unaligned addresses; and the frame copy, small and streamed. Each buffer ends exactly where its
// bytes end, so that AddressSanitizer stops a read or write past them.
#include "autocolor/FrameKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace immersa {
namespace {

// The bytes of pixelCount pixels, preceded by offset bytes that must not be read.
struct Pixels {
    std::vector<std::uint8_t> buffer;
    std::size_t offset;

    const std::uint8_t* first() const { return buffer.data() + offset; }
};

Pixels makePixels(std::size_t bytes, std::size_t offset, bool bright, std::uint32_t seed) {
    Pixels pixels{std::vector<std::uint8_t>(bytes + offset), offset};
    // a cheap scramble: the copy test fills megabytes
    for (std::size_t i = 0; i < pixels.buffer.size(); ++i) {
        pixels.buffer[i] = static_cast<std::uint8_t>(((i + seed) * 2654435761u) >> 13);
    }
    if (bright) {
        std::fill(pixels.buffer.begin() + offset, pixels.buffer.end(), 255);
    }
    return pixels;
}

PixelByteSums plainSums(const std::uint8_t* first, std::size_t groups, std::size_t stride,
                        std::size_t pixelsPerGroup, std::uint32_t bytesPerPixel) {
    PixelByteSums sums;
    for (std::size_t g = 0; g < groups; ++g) {
        for (std::size_t p = 0; p < pixelsPerGroup; ++p) {
            for (std::uint32_t k = 0; k < bytesPerPixel; ++k) {
                sums.byte[k] += first[g * stride + p * bytesPerPixel + k];
            }
        }
    }
    return sums;
}

void expectSame(const PixelByteSums& actual, const PixelByteSums& expected,
                const std::string& what) {
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(actual.byte[k], expected.byte[k]) << what << " byte " << k;
    }
}

TEST(PixelSums, RunsMatchThePlainSumForEveryLengthAndTail) {
    std::vector<std::size_t> counts;
    for (std::size_t n = 0; n <= 40; ++n) {
        counts.push_back(n);
    }
    // 256 vectors of four 4-byte pixels, 256 blocks of sixteen 3-byte pixels
    for (std::size_t n : {1023, 1024, 1025, 1029, 4095, 4096, 4097, 4111, 9001}) {
        counts.push_back(n);
    }
    std::uint32_t seed = 7;
    for (std::uint32_t bytesPerPixel : {3u, 4u}) {
        for (std::size_t count : counts) {
            for (std::size_t offset : {0u, 1u, 3u}) {
                for (bool bright : {false, true}) {
                    const Pixels pixels = makePixels(count * bytesPerPixel, offset, bright, seed++);
                    PixelByteSums sums;
                    sums.byte[0] = 5;  // the run is added to what the sums hold
                    addPixelRun(pixels.first(), count, bytesPerPixel, sums);
                    PixelByteSums expected = plainSums(pixels.first(), 1, 0, count, bytesPerPixel);
                    expected.byte[0] += 5;
                    expectSame(sums, expected,
                               std::to_string(bytesPerPixel) + " bytes, " + std::to_string(count) +
                                   " pixels, offset " + std::to_string(offset) +
                                   (bright ? ", bright" : ""));
                }
            }
        }
    }
}

TEST(PixelSums, GroupsMatchThePlainSumForEveryCountAndSpacing) {
    std::uint32_t seed = 11;
    for (std::uint32_t bytesPerPixel : {3u, 4u}) {
        // side by side, one pixel apart, and the group spacing of the default steps
        for (std::size_t strideInPixels : {4u, 5u, 44u}) {
            const std::size_t stride = strideInPixels * bytesPerPixel;
            for (std::size_t groups : {0u, 1u, 2u, 3u, 255u, 256u, 257u, 600u}) {
                for (bool bright : {false, true}) {
                    // up to the end of the last group, not to the end of its spacing
                    const std::size_t bytes =
                        groups == 0 ? 0 : (groups - 1) * stride + 4 * bytesPerPixel;
                    const Pixels pixels = makePixels(bytes, 1, bright, seed++);
                    PixelByteSums sums;
                    addPixelGroups(pixels.first(), groups, stride, bytesPerPixel, sums);
                    expectSame(sums, plainSums(pixels.first(), groups, stride, 4, bytesPerPixel),
                               std::to_string(bytesPerPixel) + " bytes, " + std::to_string(groups) +
                                   " groups every " + std::to_string(strideInPixels) + " pixels" +
                                   (bright ? ", bright" : ""));
                }
            }
        }
    }
}

// Sizes on both sides of the streaming copy's threshold, with every kind of tail after the 64-byte
// blocks, to and from addresses at every alignment.
TEST(FrameCopy, CopiesEveryByteWhateverTheSizeAndAlignment) {
    const std::size_t sizes[] = {0,
                                 1,
                                 100,
                                 kStreamingCopySize - 1,
                                 kStreamingCopySize,
                                 kStreamingCopySize + 1,
                                 kStreamingCopySize + 63,
                                 kStreamingCopySize + 64 + 17};
    std::uint32_t seed = 3;
    for (std::size_t size : sizes) {
        for (std::size_t destinationOffset : {0u, 1u, 15u}) {
            for (std::size_t sourceOffset : {0u, 7u}) {
                const Pixels source = makePixels(size, sourceOffset, false, seed++);
                std::vector<std::uint8_t> destination(destinationOffset + size, 0);
                copyFrameBytes(destination.data() + destinationOffset, source.first(), size);
                EXPECT_TRUE(std::equal(destination.begin() + destinationOffset, destination.end(),
                                       source.first()))
                    << size << " bytes to offset " << destinationOffset << " from offset "
                    << sourceOffset;
            }
        }
    }
}

}  // namespace
}  // namespace immersa
