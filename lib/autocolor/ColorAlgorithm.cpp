// The colour algorithm: the geometry and region map of a frame size, the sampling of a frame into
// region sums, and the region colours with their locations.
//
// Sampling never looks a pixel's region up: each row is walked as its runs of equal region
// (a handful per row), and each run's pixels are summed in one go (FrameKernels), which gives
// exactly the sums of adding the sampled pixels one by one.
#include "ColorAlgorithm.h"

#include "FrameKernels.h"
#include "PixelFormat.h"

#include <immersa/ClassificationSchemes.h>

#include <algorithm>
#include <cmath>

namespace immersa {

namespace {

// One sixth and one fifth as single-precision numbers: the marks sit where a frame divided in
// single precision puts them (for a width of 600, mark A lies just above column 100).
constexpr long double kSixth = static_cast<long double>(1.0f / 6.0f);
constexpr long double kFifth = static_cast<long double>(0.2f);

const std::string kNoLocation;

// A step of n means one in n + 1; below 0 it would not advance, so it counts as 0. 64 bits keep
// the largest step and the positions it gives from overflowing.
std::uint64_t strideOf(int step) {
    return static_cast<std::uint64_t>(std::max(step, 0)) + 1;
}

std::uint64_t roundUpTo(std::uint64_t value, std::uint64_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// The pixels of a run at the sampled columns (multiples of stride). Returns how many there are.
std::uint64_t sumSampledPixels(const std::uint8_t* row, std::uint64_t begin, std::uint64_t end,
                               std::uint64_t stride, std::uint32_t bytesPerPixel,
                               PixelByteSums& bytes) {
    const std::uint64_t first = roundUpTo(begin, stride);
    if (first >= end) {
        return 0;
    }
    if (stride == 1) {
        addPixelRun(row + first * bytesPerPixel, end - first, bytesPerPixel, bytes);
        return end - first;
    }
    const std::uint64_t pixels = (end - 1 - first) / stride + 1;
    const std::uint8_t* pixel = row + first * bytesPerPixel;
    const std::size_t pixelStride = stride * bytesPerPixel;
    for (std::uint64_t i = 0; i < pixels; ++i, pixel += pixelStride) {
        for (std::uint32_t k = 0; k < bytesPerPixel; ++k) {
            bytes.byte[k] += pixel[k];
        }
    }
    return pixels;
}

// The groups that start in a run, at multiples of 4 × stride, each summed up to the end of the row
// at most. Returns the count they add: 4 per group.
std::uint64_t sumSampledGroups(const std::uint8_t* row, std::uint64_t rowWidth, std::uint64_t begin,
                               std::uint64_t end, std::uint64_t stride, std::uint32_t bytesPerPixel,
                               PixelByteSums& bytes) {
    const std::uint64_t groupStride = 4 * stride;
    const std::uint64_t first = roundUpTo(begin, groupStride);
    if (first >= end) {
        return 0;
    }
    const std::uint64_t groups = (end - 1 - first) / groupStride + 1;
    if (stride == 1) {
        // Groups side by side: one stretch of pixels, cut at the end of the row.
        const std::uint64_t stop = std::min(first + 4 * groups, rowWidth);
        addPixelRun(row + first * bytesPerPixel, stop - first, bytesPerPixel, bytes);
        return 4 * groups;
    }
    const std::uint64_t last = first + (groups - 1) * groupStride;
    const std::uint64_t whole = last + 4 <= rowWidth ? groups : groups - 1;
    addPixelGroups(row + first * bytesPerPixel, whole, groupStride * bytesPerPixel, bytesPerPixel,
                   bytes);
    if (whole < groups) {
        addPixelRun(row + last * bytesPerPixel, rowWidth - last, bytesPerPixel, bytes);
    }
    return 4 * groups;
}

}  // namespace

ColorAlgorithm::ColorAlgorithm(std::uint32_t height, std::uint32_t width)
    : width(width), height(height) {
    // Worked out in extended precision, kept as doubles.
    const long double w = width;
    const long double h = height;
    const long double cx = std::floor(w * 0.5L);
    const long double cy = std::floor(h * 0.5L);
    centerX = static_cast<double>(cx);
    centerY = static_cast<double>(cy);
    const long double xA = w * kSixth;
    const long double yC = h * kFifth;
    markA = {static_cast<double>(xA), 0.0};
    markB = {static_cast<double>(xA * 4 + xA), 0.0};
    markC = {0.0, static_cast<double>(yC)};
    markD = {0.0, static_cast<double>(yC * 3 + yC)};

    // Lines A and B rise from the first row to the centre, C and D run from the first column to
    // it. On degenerate frames (one column or row) a slope may be infinite; the comparisons that
    // use it then fail and the quadrant rules decide.
    const long double slopeA = cy / (cx - markA.x);
    lineA = {markA, static_cast<double>(slopeA), static_cast<double>(-markA.x * slopeA)};
    const long double slopeB = cy / (cx - markB.x);
    lineB = {markB, static_cast<double>(slopeB), static_cast<double>(-markB.x * slopeB)};
    const long double slopeC = (cy - markC.y) / cx;
    lineC = {markC, static_cast<double>(slopeC), markC.y};
    const long double slopeD = (cy - markD.y) / cx;
    lineD = {markD, static_cast<double>(slopeD), markD.y};

    buildRegionMap();
    buildRuns();

    const std::string& ns = ClassificationSchemes::locationNamespace;
    const std::string& any = ClassificationSchemes::anyPosition;
    locations = {
        {0, ns + ClassificationSchemes::center + any + ClassificationSchemes::midway},
        {1, ns + ClassificationSchemes::center + any + ClassificationSchemes::back},
        {2, ns + ClassificationSchemes::centerLeft + any + ClassificationSchemes::back},
        {3, ns + ClassificationSchemes::centerRight + any + ClassificationSchemes::back},
        {4, ns + ClassificationSchemes::centerLeft + any + ClassificationSchemes::midway},
        {5, ns + ClassificationSchemes::centerRight + any + ClassificationSchemes::midway},
        {6, ns + ClassificationSchemes::centerLeft + any + ClassificationSchemes::front},
        {7, ns + ClassificationSchemes::centerRight + any + ClassificationSchemes::front},
        {8, ns + ClassificationSchemes::center + any + ClassificationSchemes::front},
    };
}

void ColorAlgorithm::buildRegionMap() {
    regionMap.assign(static_cast<std::size_t>(width) * height, 0);
    const long double cx = centerX;
    const long double cy = centerY;
    const long double xA = markA.x;
    const long double xB = markB.x;
    const long double yC = markC.y;
    const long double yD = markD.y;
    // The line values depend on the column only.
    std::vector<long double> a(width), b(width), c(width), d(width);
    for (std::uint32_t x = 0; x < width; ++x) {
        a[x] = lineA.rowAt(x);
        b[x] = lineB.rowAt(x);
        c[x] = lineC.rowAt(x);
        d[x] = lineD.rowAt(x);
    }
    std::uint8_t* region = regionMap.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        const long double y = row;
        for (std::uint32_t column = 0; column < width; ++column, ++region) {
            const long double x = column;
            const bool betweenAB = xA <= x && x <= xB;
            const bool betweenCD = yC <= y && y <= yD;
            if (betweenAB && y <= cy && y <= a[column] && y <= b[column]) {
                *region = 1;
            } else if (betweenAB && y >= cy && y >= a[column] && y >= b[column]) {
                *region = 8;
            } else if (x <= cx && betweenCD && c[column] <= y && y <= d[column]) {
                *region = 4;
            } else if (x >= cx && betweenCD && d[column] <= y && y <= c[column]) {
                *region = 5;
            } else if (x <= cx && y >= cy) {
                *region = 6;
            } else if (x >= cx && y <= cy) {
                *region = 3;
            } else if (x <= cx && y <= cy) {
                *region = 2;
            } else {
                *region = 7;
            }
        }
    }
}

void ColorAlgorithm::buildRuns() {
    runs.clear();
    firstRunOfRow.assign(static_cast<std::size_t>(height) + 1, 0);
    for (std::uint32_t row = 0; row < height; ++row) {
        firstRunOfRow[row] = runs.size();
        const std::uint8_t* regions = regionMap.data() + static_cast<std::size_t>(row) * width;
        std::uint32_t begin = 0;
        for (std::uint32_t column = 1; column <= width; ++column) {
            if (column == width || regions[column] != regions[begin]) {
                runs.push_back({begin, column, regions[begin]});
                begin = column;
            }
        }
    }
    firstRunOfRow[height] = runs.size();
}

std::uint8_t ColorAlgorithm::regionAt(std::uint32_t column, std::uint32_t row) const {
    if (column >= width || row >= height) {
        return 0;
    }
    return regionMap[static_cast<std::size_t>(row) * width + column];
}

void ColorAlgorithm::clearSums() {
    sums = RegionSums{};
}

void ColorAlgorithm::addPixel(std::uint32_t column, std::uint32_t row, std::uint32_t red,
                              std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) {
    addToRegion(column, row, red, green, blue, alpha, 1);
}

void ColorAlgorithm::addGroup(std::uint32_t column, std::uint32_t row, std::uint32_t red,
                              std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) {
    addToRegion(column, row, red, green, blue, alpha, 4);
}

void ColorAlgorithm::addToRegion(std::uint32_t column, std::uint32_t row, std::uint32_t red,
                                 std::uint32_t green, std::uint32_t blue, std::uint32_t alpha,
                                 std::uint32_t pixels) {
    if (column >= width || row >= height) {
        return;
    }
    RegionSum& sum = sums[regionAt(column, row)];
    sum.red += red;
    sum.green += green;
    sum.blue += blue;
    sum.alpha += alpha;
    sum.count += pixels;
}

void ColorAlgorithm::addSums(const RegionSums& part) {
    for (std::size_t region = 0; region < sums.size(); ++region) {
        sums[region].red += part[region].red;
        sums[region].green += part[region].green;
        sums[region].blue += part[region].blue;
        sums[region].alpha += part[region].alpha;
        sums[region].count += part[region].count;
    }
}

RegionColor ColorAlgorithm::regionColor(int region) const {
    if (region < 0 || region >= static_cast<int>(sums.size())) {
        return {0, 0, 0};
    }
    const RegionSum& sum = sums[region];
    const std::uint32_t count = sum.count;
    if (count == 0) {
        return {0, 0, 0};
    }
    if (sum.alpha == 0) {
        // Three-byte formats, and frames whose alpha bytes are all 0: plain averages.
        return {static_cast<int>(sum.red / count), static_cast<int>(sum.green / count),
                static_cast<int>(sum.blue / count)};
    }
    // Scaled by the average alpha, as a single-precision fraction of 255.
    const float fraction = static_cast<float>((sum.alpha / count) / 255.0);
    const auto scaled = [&](std::uint32_t channel) {
        return static_cast<int>(static_cast<long double>(channel / count) * fraction);
    };
    return {scaled(sum.red), scaled(sum.green), scaled(sum.blue)};
}

const std::string& ColorAlgorithm::locationOf(int region) const {
    if (region < 0 || region > 255) {
        return kNoLocation;
    }
    const auto found = locations.find(static_cast<std::uint8_t>(region));
    return found != locations.end() ? found->second : kNoLocation;
}

void ColorAlgorithm::sampleFrame(const std::uint8_t* frame, int pixelFormat, int stepX, int stepY,
                                 bool useFourPixelGroups) {
    clearSums();
    sampleBand(frame, pixelFormat, 0, height, stepX, stepY, useFourPixelGroups, sums);
}

void ColorAlgorithm::sampleBand(const std::uint8_t* frame, int pixelFormat, std::uint32_t firstRow,
                                std::uint32_t endRow, int stepX, int stepY, bool useFourPixelGroups,
                                RegionSums& bandSums) const {
    const PixelLayout layout = pixelLayoutOf(pixelFormat);
    if (frame == nullptr || layout.bytesPerPixel == 0) {
        return;
    }
    const std::uint64_t strideX = strideOf(stepX);
    const std::uint64_t strideY = strideOf(stepY);
    const std::uint64_t stop = std::min(endRow, height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * layout.bytesPerPixel;
    for (std::uint64_t row = firstRow; row < stop; row += strideY) {
        const std::uint8_t* pixels = frame + row * rowBytes;
        for (std::size_t r = firstRunOfRow[row]; r < firstRunOfRow[row + 1]; ++r) {
            const RegionRun& run = runs[r];
            PixelByteSums bytes;
            const std::uint64_t count = useFourPixelGroups
                                            ? sumSampledGroups(pixels, width, run.begin, run.end,
                                                               strideX, layout.bytesPerPixel, bytes)
                                            : sumSampledPixels(pixels, run.begin, run.end, strideX,
                                                               layout.bytesPerPixel, bytes);
            if (count == 0) {
                continue;
            }
            RegionSum& sum = bandSums[run.region];
            sum.red += bytes.byte[layout.red];
            sum.green += bytes.byte[layout.green];
            sum.blue += bytes.byte[layout.blue];
            if (layout.alpha >= 0) {
                sum.alpha += bytes.byte[layout.alpha];
            }
            // Wraps at 2^32 exactly as one addition per pixel does.
            sum.count += static_cast<std::uint32_t>(count);
        }
    }
}

}  // namespace immersa
