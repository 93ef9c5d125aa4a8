// The colour algorithm: the region map of a frame size, the region colours and locations, the
// pixel formats, the sampling steps, the group variant, and the fast sampling against a
// straightforward pixel-by-pixel reading of the same frame.
#include "autocolor/ColorAlgorithm.h"

#include "Frames.h"

#include <immersa/ClassificationSchemes.h>

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace immersa {
namespace {

using test::Frame;
using test::randomFrame;
using test::uniformFrame;

struct PixelRegion {
    std::uint32_t row;
    std::uint32_t column;
    int region;
};

void expectRegions(const ColorAlgorithm& algorithm, const std::vector<PixelRegion>& cases) {
    for (const PixelRegion& c : cases) {
        EXPECT_EQ(algorithm.regionAt(c.column, c.row), c.region)
            << "row " << c.row << ", column " << c.column;
    }
}

TEST(RegionMap, SixBySixFrame) {
    const ColorAlgorithm algorithm(6, 6);
    EXPECT_EQ(algorithm.getCenterX(), 3.0);
    EXPECT_EQ(algorithm.getCenterY(), 3.0);
    // the marks sit just above the exact fractions: one sixth and one fifth in single precision
    EXPECT_GT(algorithm.getMarkA().x, 1.0);
    EXPECT_LT(algorithm.getMarkA().x, 1.000001);
    EXPECT_GT(algorithm.getMarkB().x, 5.0);
    EXPECT_LT(algorithm.getMarkB().x, 5.000001);
    EXPECT_GT(algorithm.getMarkC().y, 1.2);
    EXPECT_LT(algorithm.getMarkC().y, 1.200001);
    EXPECT_GT(algorithm.getMarkD().y, 4.8);
    EXPECT_LT(algorithm.getMarkD().y, 4.800001);
    expectRegions(algorithm, {{0, 3, 1},
                              {5, 3, 8},
                              {3, 0, 4},
                              {3, 5, 5},
                              {0, 0, 2},
                              {1, 5, 3},
                              {5, 0, 6},
                              {5, 5, 7},
                              {0, 5, 1}});  // on line B
}

TEST(RegionMap, LinesCornersAndCentreOfA600By400Frame) {
    const ColorAlgorithm algorithm(400, 600);  // height first
    EXPECT_EQ(algorithm.frameWidth(), 600u);
    EXPECT_EQ(algorithm.frameHeight(), 400u);
    expectRegions(algorithm, {
                                 // mark A lies just above column 100, mark B just above 500
                                 {0, 100, 2},
                                 {0, 101, 1},
                                 {0, 500, 1},
                                 {0, 501, 3},
                                 // corners
                                 {0, 0, 2},
                                 {0, 599, 3},
                                 {399, 0, 6},
                                 {399, 599, 7},
                                 // the middles of the edges
                                 {399, 300, 8},
                                 {200, 0, 4},
                                 {200, 599, 5},
                                 // around the centre (300, 200)
                                 {199, 300, 1},
                                 {201, 300, 8},
                                 {200, 299, 4},
                                 {200, 301, 5},
                             });
    EXPECT_EQ(algorithm.regionAt(600, 0), 0);  // outside the frame
    EXPECT_EQ(algorithm.regionAt(0, 400), 0);
}

TEST(RegionMap, EveryPixelOfAnyFrameHasARegionFrom1To8) {
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {1, 1}, {1, 9}, {9, 1}, {2, 2}, {7, 5}, {641, 359}, {1920, 1080}};
    for (const auto& [width, height] : sizes) {
        const ColorAlgorithm algorithm(height, width);
        std::map<int, int> pixelsOf;
        for (std::uint32_t row = 0; row < height; ++row) {
            for (std::uint32_t column = 0; column < width; ++column) {
                ++pixelsOf[algorithm.regionAt(column, row)];
            }
        }
        EXPECT_GE(pixelsOf.begin()->first, 1) << width << "x" << height;
        EXPECT_LE(pixelsOf.rbegin()->first, 8) << width << "x" << height;
        if (width >= 7 && height >= 5) {
            EXPECT_EQ(pixelsOf.size(), 8u) << width << "x" << height;
        }
    }
}

TEST(RegionLocations, RegionsGoFromTheBackOfTheRoomToTheFront) {
    const ColorAlgorithm algorithm(6, 6);
    const std::string ns = ClassificationSchemes::locationNamespace;
    const std::pair<int, std::string> cases[] = {
        {0, ns + ":center:*:midway"},
        {1, ns + ":center:*:back"},
        {2, ns + ":centerleft:*:back"},
        {3, ns + ":centerright:*:back"},
        {4, ns + ":centerleft:*:midway"},
        {5, ns + ":centerright:*:midway"},
        {6, ns + ":centerleft:*:front"},
        {7, ns + ":centerright:*:front"},
        {8, ns + ":center:*:front"},
        {9, ""},
        {-1, ""},
        {256, ""},
    };
    for (const auto& [region, location] : cases) {
        EXPECT_EQ(algorithm.locationOf(region), location) << region;
    }
}

TEST(RegionColor, AveragesAreScaledByTheAverageAlphaTakenInWholeNumbers) {
    ColorAlgorithm algorithm(6, 6);
    // region 2: red 200 + 101, alpha 255 + 254; the averages are whole numbers first (150 and 254)
    algorithm.addPixel(0, 0, 200, 10, 0, 255);
    algorithm.addPixel(1, 0, 101, 11, 1, 254);
    // region 7 without alpha: plain averages
    algorithm.addPixel(5, 5, 9, 100, 255, 0);
    algorithm.addPixel(5, 5, 0, 101, 255, 0);
    // outside the frame: not added anywhere
    algorithm.addPixel(6, 0, 255, 255, 255, 255);
    algorithm.addGroup(0, 6, 255, 255, 255, 255);

    const RegionColor translucent = algorithm.regionColor(2);
    EXPECT_EQ(translucent.red, 149);  // trunc(150 × 254 / 255)
    EXPECT_EQ(translucent.green, 9);  // trunc(10 × 0.996...)
    EXPECT_EQ(translucent.blue, 0);
    const RegionColor opaque = algorithm.regionColor(7);
    EXPECT_EQ(opaque.red, 4);
    EXPECT_EQ(opaque.green, 100);
    EXPECT_EQ(opaque.blue, 255);
    for (int empty : {0, 1, 3, 4, 5, 6, 8, 9, -1}) {
        const RegionColor none = algorithm.regionColor(empty);
        EXPECT_EQ(none.red + none.green + none.blue, 0) << empty;
    }
    EXPECT_EQ(algorithm.getSums()[2].count, 2u);
    algorithm.clearSums();
    EXPECT_EQ(algorithm.getSums()[2].count, 0u);
}

// A frame of one pixel value gives that colour (scaled by its alpha) to every region, in every
// variant and with any steps; the byte order of the format decides which byte is which channel.
TEST(PixelFormats, EachFormatReadsItsChannelsFromItsOwnBytes) {
    struct Case {
        const char* name;
        int pixelFormat;
        std::vector<std::uint8_t> pixel;
        RegionColor expected;
    };
    const Case cases[] = {
        {"rgb24", 256, {10, 20, 30}, {10, 20, 30}},
        {"rgba", 512, {10, 20, 30, 255}, {10, 20, 30}},
        {"argb: alpha in the first byte", 768, {255, 10, 20, 30}, {10, 20, 30}},
        {"bgr24", 1024, {30, 20, 10}, {10, 20, 30}},
        {"bgra: red in the third byte", 1280, {30, 20, 10, 255}, {10, 20, 30}},
        {"three bytes carry no alpha", 256, {200, 100, 50}, {200, 100, 50}},
        {"alpha 128 scales by 128/255", 512, {200, 100, 50, 128}, {100, 50, 25}},
        {"alpha 0 is no alpha", 1280, {50, 100, 200, 0}, {200, 100, 50}},
        {"alpha 1 darkens to black", 768, {1, 200, 100, 50}, {0, 0, 0}},
    };
    ColorAlgorithm algorithm(60, 96);
    for (const Case& c : cases) {
        const Frame frame = uniformFrame(96, 60, c.pixel);
        for (bool useFourPixelGroups : {false, true}) {
            for (const auto& [stepX, stepY] : {std::pair{10, 2}, std::pair{0, 0}}) {
                algorithm.sampleFrame(frame.data(), c.pixelFormat, stepX, stepY,
                                      useFourPixelGroups);
                for (int region = 1; region <= 8; ++region) {
                    const RegionColor color = algorithm.regionColor(region);
                    EXPECT_EQ(color.red, c.expected.red) << c.name << " region " << region;
                    EXPECT_EQ(color.green, c.expected.green) << c.name << " region " << region;
                    EXPECT_EQ(color.blue, c.expected.blue) << c.name << " region " << region;
                }
            }
        }
    }
}

TEST(PixelFormats, AnUnknownFormatOrNoFrameSamplesNothing) {
    ColorAlgorithm algorithm(4, 4);
    const Frame frame = uniformFrame(4, 4, {9, 9, 9, 9});
    algorithm.sampleFrame(frame.data(), 512, 0, 0, false);
    for (int pixelFormat : {0, 255, 257, 1536, -512}) {
        algorithm.sampleFrame(frame.data(), pixelFormat, 0, 0, false);
        for (const RegionSum& sum : algorithm.getSums()) {
            EXPECT_EQ(sum.count, 0u) << pixelFormat;  // the sums were cleared, nothing added
        }
    }
    algorithm.sampleFrame(nullptr, 512, 0, 0, true);
    EXPECT_EQ(algorithm.getSums()[1].count, 0u);
}

std::uint32_t totalCount(const RegionSums& sums) {
    std::uint32_t count = 0;
    for (const RegionSum& sum : sums) {
        count += sum.count;
    }
    return count;
}

std::uint32_t totalRed(const RegionSums& sums) {
    std::uint32_t red = 0;
    for (const RegionSum& sum : sums) {
        red += sum.red;
    }
    return red;
}

// In a 23 × 7 frame whose red is 1 only on the grid of the steps, the pixels read are exactly the
// grid: as many as there are grid points, and all of them red.
TEST(SamplingSteps, OnePixelInStepPlusOneOfEachRowAndOneRowInStepPlusOne) {
    struct Case {
        int stepX;
        int stepY;
        std::vector<std::uint32_t> columns;
        std::vector<std::uint32_t> rows;
    };
    std::vector<std::uint32_t> everyColumn(23);
    for (std::uint32_t x = 0; x < 23; ++x) {
        everyColumn[x] = x;
    }
    const std::vector<std::uint32_t> everyRow = {0, 1, 2, 3, 4, 5, 6};
    const Case cases[] = {
        {10, 2, {0, 11, 22}, {0, 3, 6}},  // the controller's defaults
        {0, 0, everyColumn, everyRow},
        {-4, -1, everyColumn, everyRow},  // negative steps count as 0
        {1, 5, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}, {0, 6}},
        {22, 6, {0}, {0}},
        {INT_MAX, INT_MAX, {0}, {0}},
    };
    ColorAlgorithm algorithm(7, 23);
    for (const Case& c : cases) {
        Frame frame = uniformFrame(23, 7, {0, 0, 0});
        for (std::uint32_t row : c.rows) {
            for (std::uint32_t column : c.columns) {
                test::setPixel(frame, 23, column, row, {1, 0, 0});
            }
        }
        algorithm.sampleFrame(frame.data(), 256, c.stepX, c.stepY, false);
        const auto gridPoints = static_cast<std::uint32_t>(c.columns.size() * c.rows.size());
        EXPECT_EQ(totalCount(algorithm.getSums()), gridPoints) << c.stepX << "," << c.stepY;
        EXPECT_EQ(totalRed(algorithm.getSums()), gridPoints) << c.stepX << "," << c.stepY;
    }
}

// Groups of four start every 4 × (stepX + 1) columns; each adds 4 to the count of the region of
// its first pixel, also a group cut short by the end of the row.
TEST(GroupVariant, GroupsCountForTheRegionOfTheirFirstPixel) {
    ColorAlgorithm algorithm(6, 6);
    const Frame frame = uniformFrame(6, 6, {1, 0, 0, 0});
    // row 0 only: columns 0 and 1 are region 2, columns 2 to 5 region 1
    algorithm.sampleFrame(frame.data(), 512, 0, 5, false);
    EXPECT_EQ(algorithm.getSums()[2].count, 2u);
    EXPECT_EQ(algorithm.getSums()[1].count, 4u);
    algorithm.sampleFrame(frame.data(), 512, 0, 5, true);
    // the group at column 0 takes columns 0 to 3; the one at 4 only columns 4 and 5
    EXPECT_EQ(algorithm.getSums()[2].count, 4u);
    EXPECT_EQ(algorithm.getSums()[2].red, 4u);
    EXPECT_EQ(algorithm.getSums()[1].count, 4u);
    EXPECT_EQ(algorithm.getSums()[1].red, 2u);

    // defaults on a 100 × 3 frame: row 0, groups at columns 0, 44 and 88
    ColorAlgorithm wide(3, 100);
    const Frame wideFrame = uniformFrame(100, 3, {1, 0, 0});
    wide.sampleFrame(wideFrame.data(), 256, 10, 2, true);
    EXPECT_EQ(totalCount(wide.getSums()), 12u);
    EXPECT_EQ(totalRed(wide.getSums()), 12u);
}

// Read at every pixel, both variants add up every byte of the frame once; only the counts of a
// row whose width is no multiple of 4 differ, by the missing pixels of its last group.
TEST(GroupVariant, AtEveryPixelBothVariantsReadTheWholeFrame) {
    for (const auto& [width, height] :
         {std::pair{64u, 9u}, std::pair{65u, 9u}, std::pair{7u, 3u}}) {
        ColorAlgorithm algorithm(height, width);
        const Frame frame = randomFrame(width, height, 4, width);
        algorithm.sampleFrame(frame.data(), 512, 0, 0, false);
        const RegionSums single = algorithm.getSums();
        algorithm.sampleFrame(frame.data(), 512, 0, 0, true);
        const RegionSums grouped = algorithm.getSums();
        RegionSum a;
        RegionSum b;
        for (int region = 0; region <= 8; ++region) {
            a.red += single[region].red;
            a.green += single[region].green;
            a.blue += single[region].blue;
            a.alpha += single[region].alpha;
            b.red += grouped[region].red;
            b.green += grouped[region].green;
            b.blue += grouped[region].blue;
            b.alpha += grouped[region].alpha;
        }
        EXPECT_EQ(a.red, b.red) << width;
        EXPECT_EQ(a.green, b.green) << width;
        EXPECT_EQ(a.blue, b.blue) << width;
        EXPECT_EQ(a.alpha, b.alpha) << width;
        const std::uint32_t missing = width % 4 == 0 ? 0 : 4 - width % 4;
        EXPECT_EQ(totalCount(single), width * height);
        EXPECT_EQ(totalCount(grouped), (width + missing) * height) << width;
    }
}

// The per-pixel definition, read the plain way: every sampled pixel (or group of four, cut at the
// end of the row) added with addPixel (or addGroup) after looking its channels up by hand.
RegionSums referenceSums(ColorAlgorithm& algorithm, const Frame& frame, int pixelFormat,
                         std::uint32_t firstRow, std::uint32_t endRow, int stepX, int stepY,
                         bool useFourPixelGroups) {
    // bytes per pixel, then the byte positions of red, green, blue and alpha (-1: none)
    static const std::map<int, std::vector<int>> kPositions = {
        {256, {3, 0, 1, 2, -1}},  {512, {4, 0, 1, 2, 3}},  {768, {4, 1, 2, 3, 0}},
        {1024, {3, 2, 1, 0, -1}}, {1280, {4, 2, 1, 0, 3}},
    };
    algorithm.clearSums();
    const auto known = kPositions.find(pixelFormat);
    if (known == kPositions.end()) {
        return algorithm.getSums();
    }
    const std::uint64_t bytes = known->second[0];
    const std::vector<int> at(known->second.begin() + 1, known->second.end());
    const std::uint64_t width = algorithm.frameWidth();
    const std::uint64_t sx = static_cast<std::uint64_t>(stepX < 0 ? 0 : stepX) + 1;
    const std::uint64_t sy = static_cast<std::uint64_t>(stepY < 0 ? 0 : stepY) + 1;
    const std::uint64_t stop = std::min(endRow, algorithm.frameHeight());
    auto channel = [&](std::uint64_t column, std::uint64_t row, int which) -> std::uint32_t {
        if (at[which] < 0) {
            return 0;
        }
        return frame[(row * width + column) * bytes + at[which]];
    };
    for (std::uint64_t y = firstRow; y < stop; y += sy) {
        if (!useFourPixelGroups) {
            for (std::uint64_t x = 0; x < width; x += sx) {
                algorithm.addPixel(x, y, channel(x, y, 0), channel(x, y, 1), channel(x, y, 2),
                                   channel(x, y, 3));
            }
            continue;
        }
        for (std::uint64_t g = 0; g < width; g += 4 * sx) {
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (std::uint64_t x = g; x < g + 4 && x < width; ++x) {
                for (int which = 0; which < 4; ++which) {
                    sum[which] += channel(x, y, which);
                }
            }
            algorithm.addGroup(g, y, sum[0], sum[1], sum[2], sum[3]);
        }
    }
    return algorithm.getSums();
}

void expectSameSums(const RegionSums& actual, const RegionSums& expected, const std::string& what) {
    for (int region = 0; region <= 8; ++region) {
        EXPECT_EQ(actual[region].red, expected[region].red) << what << " region " << region;
        EXPECT_EQ(actual[region].green, expected[region].green) << what << " region " << region;
        EXPECT_EQ(actual[region].blue, expected[region].blue) << what << " region " << region;
        EXPECT_EQ(actual[region].alpha, expected[region].alpha) << what << " region " << region;
        EXPECT_EQ(actual[region].count, expected[region].count) << what << " region " << region;
    }
}

// Odd widths, widths that are no multiple of 4, one pixel, and runs long enough to cross the
// points where the vector sums are moved into the region sums; random bytes, and bytes of 255
// that would overflow a lane kept too long.
TEST(FastSampling, GivesExactlyThePerPixelSumsForEveryFormatSizeAndStep) {
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {1, 1},  {2, 3},   {3, 1},    {1, 5},   {5, 7},   {6, 6},    {17, 9},
        {31, 5}, {64, 33}, {101, 67}, {640, 3}, {3, 200}, {1023, 2}, {9000, 2},
    };
    const int formats[] = {256, 512, 768, 1024, 1280, 0};
    const std::pair<int, int> steps[] = {{0, 0}, {10, 2}, {1, 0}, {0, 1}, {2, 3}, {-3, -1}, {6, 0}};
    std::uint32_t seed = 1;
    for (const auto& [width, height] : sizes) {
        ColorAlgorithm fast(height, width);
        ColorAlgorithm reference(height, width);
        for (int pixelFormat : formats) {
            const std::uint32_t bytes = pixelFormat == 256 || pixelFormat == 1024 ? 3 : 4;
            for (bool bright : {false, true}) {
                const Frame frame =
                    bright ? uniformFrame(width, height, std::vector<std::uint8_t>(bytes, 255))
                           : randomFrame(width, height, bytes, seed++);
                for (const auto& [stepX, stepY] : steps) {
                    for (bool useFourPixelGroups : {false, true}) {
                        const std::string what =
                            std::to_string(width) + "x" + std::to_string(height) + " format " +
                            std::to_string(pixelFormat) + " steps " + std::to_string(stepX) + "," +
                            std::to_string(stepY) + (useFourPixelGroups ? " groups" : " pixels") +
                            (bright ? " bright" : "");
                        fast.sampleFrame(frame.data(), pixelFormat, stepX, stepY,
                                         useFourPixelGroups);
                        expectSameSums(fast.getSums(),
                                       referenceSums(reference, frame, pixelFormat, 0, height,
                                                     stepX, stepY, useFourPixelGroups),
                                       what);
                    }
                }
            }
        }
    }
}

TEST(FastSampling, ABandSamplesItsOwnRowsFromItsFirstRowIntoTheCallersSums) {
    const std::uint32_t width = 37;
    const std::uint32_t height = 29;
    ColorAlgorithm fast(height, width);
    ColorAlgorithm reference(height, width);
    const Frame frame = randomFrame(width, height, 4, 99);
    struct Case {
        std::uint32_t firstRow;
        std::uint32_t endRow;
        int stepY;
    };
    // the end is exclusive and is cut at the frame's height
    const Case cases[] = {{0, 10, 0},  {10, 29, 0}, {5, 1000, 1}, {7, 8, 2},
                          {28, 29, 0}, {29, 40, 0}, {3, 3, 0}};
    for (const Case& c : cases) {
        for (bool useFourPixelGroups : {false, true}) {
            RegionSums band{};
            fast.sampleBand(frame.data(), 512, c.firstRow, c.endRow, 0, c.stepY, useFourPixelGroups,
                            band);
            expectSameSums(
                band,
                referenceSums(reference, frame, 512, c.firstRow, c.endRow, 0, c.stepY,
                              useFourPixelGroups),
                "rows " + std::to_string(c.firstRow) + " to " + std::to_string(c.endRow));
        }
    }
    // the bands add into what the caller's sums already hold, and leave the algorithm's alone
    RegionSums both{};
    fast.clearSums();
    fast.sampleBand(frame.data(), 512, 0, 10, 0, 0, false, both);
    fast.sampleBand(frame.data(), 512, 10, 29, 0, 0, false, both);
    EXPECT_EQ(totalCount(fast.getSums()), 0u);
    fast.sampleFrame(frame.data(), 512, 0, 0, false);
    expectSameSums(both, fast.getSums(), "two bands");
}

}  // namespace
}  // namespace immersa
