// Pixel sums and the frame copy with SSE2 where the compiler targets it (every x86-64 processor
// has it), plain loops and memcpy elsewhere. This is the one source of the library that uses
// processor instructions directly.
//
// The vector loops split 16 bytes into their even and odd bytes as 16-bit lanes and add them lane
// by lane, so each lane keeps one byte position apart from the others; every 256 steps (256 × 255
// still fits 16 bits) the lanes are moved into the 32-bit sums by byte position.
#include "FrameKernels.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace immersa {

namespace {

template <std::uint32_t kBytesPerPixel>
void addPlainRun(const std::uint8_t* pixels, std::size_t pixelCount, PixelByteSums& sums) {
    for (std::size_t i = 0; i < pixelCount; ++i, pixels += kBytesPerPixel) {
        for (std::uint32_t k = 0; k < kBytesPerPixel; ++k) {
            sums.byte[k] += pixels[k];
        }
    }
}

void addPlainRun(const std::uint8_t* pixels, std::size_t pixelCount, std::uint32_t bytesPerPixel,
                 PixelByteSums& sums) {
    if (bytesPerPixel == 4) {
        addPlainRun<4>(pixels, pixelCount, sums);
    } else if (bytesPerPixel == 3) {
        addPlainRun<3>(pixels, pixelCount, sums);
    }
}

#if defined(__SSE2__)

constexpr std::size_t kStepsPerFlush = 256;

// Sixteen bytes as two sets of 16-bit lanes: lane j of even holds byte 2j, of odd byte 2j + 1.
struct LaneSums {
    __m128i even = _mm_setzero_si128();
    __m128i odd = _mm_setzero_si128();

    void add(__m128i bytes) {
        even = _mm_add_epi16(even, _mm_and_si128(bytes, _mm_set1_epi16(0x00ff)));
        odd = _mm_add_epi16(odd, _mm_srli_epi16(bytes, 8));
    }

    // The lanes hold bytes offset to offset + 15 of a stretch that starts with a whole pixel.
    template <std::uint32_t kBytesPerPixel>
    void moveInto(std::uint32_t offset, PixelByteSums& sums) {
        alignas(16) std::uint16_t evenLanes[8];
        alignas(16) std::uint16_t oddLanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(evenLanes), even);
        _mm_store_si128(reinterpret_cast<__m128i*>(oddLanes), odd);
        for (std::uint32_t j = 0; j < 8; ++j) {
            sums.byte[(offset + 2 * j) % kBytesPerPixel] += evenLanes[j];
            sums.byte[(offset + 2 * j + 1) % kBytesPerPixel] += oddLanes[j];
        }
        even = _mm_setzero_si128();
        odd = _mm_setzero_si128();
    }
};

__m128i load16(const std::uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Four pixels of three bytes, without touching the four bytes after them; lanes 12 to 15 are 0.
__m128i load12(const std::uint8_t* bytes) {
    std::uint32_t last;
    std::memcpy(&last, bytes + 8, sizeof last);
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    return _mm_unpacklo_epi64(low, _mm_cvtsi32_si128(static_cast<int>(last)));
}

// Four-byte pixels: 16 bytes are four whole pixels.
void addRun4(const std::uint8_t* pixels, std::size_t pixelCount, PixelByteSums& sums) {
    std::size_t vectors = pixelCount / 4;
    LaneSums lanes;
    while (vectors > 0) {
        const std::size_t steps = vectors < kStepsPerFlush ? vectors : kStepsPerFlush;
        for (std::size_t i = 0; i < steps; ++i, pixels += 16) {
            lanes.add(load16(pixels));
        }
        lanes.moveInto<4>(0, sums);
        vectors -= steps;
    }
    addPlainRun<4>(pixels, pixelCount % 4, sums);
}

// Three-byte pixels: 48 bytes are sixteen whole pixels, in three vectors whose lanes start at
// byte positions 0, 1 and 2 of a pixel.
void addRun3(const std::uint8_t* pixels, std::size_t pixelCount, PixelByteSums& sums) {
    std::size_t blocks = pixelCount / 16;
    LaneSums first;
    LaneSums second;
    LaneSums third;
    while (blocks > 0) {
        const std::size_t steps = blocks < kStepsPerFlush ? blocks : kStepsPerFlush;
        for (std::size_t i = 0; i < steps; ++i, pixels += 48) {
            first.add(load16(pixels));
            second.add(load16(pixels + 16));
            third.add(load16(pixels + 32));
        }
        first.moveInto<3>(0, sums);
        second.moveInto<3>(16, sums);
        third.moveInto<3>(32, sums);
        blocks -= steps;
    }
    addPlainRun<3>(pixels, pixelCount % 16, sums);
}

template <std::uint32_t kBytesPerPixel>
void addGroups(const std::uint8_t* first, std::size_t groupCount, std::size_t groupStride,
               PixelByteSums& sums) {
    LaneSums lanes;
    while (groupCount > 0) {
        const std::size_t steps = groupCount < kStepsPerFlush ? groupCount : kStepsPerFlush;
        for (std::size_t i = 0; i < steps; ++i, first += groupStride) {
            lanes.add(kBytesPerPixel == 4 ? load16(first) : load12(first));
        }
        lanes.moveInto<kBytesPerPixel>(0, sums);
        groupCount -= steps;
    }
}

#endif

}  // namespace

void addPixelRun(const std::uint8_t* pixels, std::size_t pixelCount, std::uint32_t bytesPerPixel,
                 PixelByteSums& sums) {
#if defined(__SSE2__)
    if (bytesPerPixel == 4) {
        addRun4(pixels, pixelCount, sums);
        return;
    }
    if (bytesPerPixel == 3) {
        addRun3(pixels, pixelCount, sums);
        return;
    }
#endif
    addPlainRun(pixels, pixelCount, bytesPerPixel, sums);
}

void addPixelGroups(const std::uint8_t* first, std::size_t groupCount, std::size_t groupStride,
                    std::uint32_t bytesPerPixel, PixelByteSums& sums) {
#if defined(__SSE2__)
    if (bytesPerPixel == 4) {
        addGroups<4>(first, groupCount, groupStride, sums);
        return;
    }
    if (bytesPerPixel == 3) {
        addGroups<3>(first, groupCount, groupStride, sums);
        return;
    }
#endif
    for (std::size_t i = 0; i < groupCount; ++i, first += groupStride) {
        addPlainRun(first, 4, bytesPerPixel, sums);
    }
}

void copyFrameBytes(std::uint8_t* destination, const std::uint8_t* source, std::size_t count) {
#if defined(__SSE2__)
    if (count >= kStreamingCopySize) {
        // Streaming stores need an aligned destination: the bytes up to it go the ordinary way.
        const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(destination) % 16) % 16;
        std::memcpy(destination, source, head);
        std::size_t i = head;
        for (; i + 64 <= count; i += 64) {
            const __m128i a = load16(source + i);
            const __m128i b = load16(source + i + 16);
            const __m128i c = load16(source + i + 32);
            const __m128i d = load16(source + i + 48);
            _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i + 48), d);
        }
        std::memcpy(destination + i, source + i, count - i);
        // Streaming stores are not ordered with the unlock that publishes the copy; this fence
        // orders them.
        _mm_sfence();
        return;
    }
#endif
    if (count != 0) {
        std::memcpy(destination, source, count);
    }
}

}  // namespace immersa
