// The pixels both window tests (X11 and GDI) check on a captured client area: the gauges after
// gauges-half.xml and the cells after three colour messages. Image is either test's capture: it
// gives at(x, y) with a red, green and blue pixel.
#ifndef IMMERSA_TESTS_GLOWPANE_WINDOWPIXELCHECKS_H
#define IMMERSA_TESTS_GLOWPANE_WINDOWPIXELCHECKS_H

#include <gtest/gtest.h>

#include <type_traits>

namespace glowpane::test {

template <typename Image>
auto middleOfCell(const Image& image, int cell) {
    return image.at(105 + 65 * (cell % 3) + 30, 65 * (cell / 3) + 30);
}

// Side gauges at 0.5, the bottom gauge at 0.25, every cell black (a fresh process), each framed
// in black on the window's background.
template <typename Image, typename Pixel>
void expectHalfFullGaugesAndBlackCells(const Image& image, const Pixel& background) {
    const Pixel black{0, 0, 0};
    const Pixel blue{0, 0, 255};
    const Pixel green{0, 255, 0};
    // Side gauges at fill 0.5: rows 95 to 189 filled, framed in black.
    for (int x : {30, 370}) {
        EXPECT_EQ(image.at(x, 94), background) << x;
        EXPECT_EQ(image.at(x, 95), blue) << x;
        EXPECT_EQ(image.at(x, 188), blue) << x;
        EXPECT_EQ(image.at(x, 189), black) << x;  // the frame's bottom row
        EXPECT_EQ(image.at(x, 0), black) << x;
    }
    EXPECT_EQ(image.at(10, 50), black);
    EXPECT_EQ(image.at(49, 50), black);
    EXPECT_EQ(image.at(11, 50), background);
    // Bottom gauge at fill 0.25: x 10 to 104.
    EXPECT_EQ(image.at(10, 275), black);
    EXPECT_EQ(image.at(11, 275), green);
    EXPECT_EQ(image.at(104, 275), green);
    EXPECT_EQ(image.at(105, 275), background);
    EXPECT_EQ(image.at(389, 275), black);
    EXPECT_EQ(image.at(200, 260), black);
    EXPECT_EQ(image.at(200, 289), black);
    // A fresh process: every cell black, with its black frame on the background.
    for (int cell = 0; cell < 9; ++cell) {
        EXPECT_EQ(middleOfCell(image, cell), black) << cell;
    }
    EXPECT_EQ(image.at(167, 30), background);  // the gap between two cells
    EXPECT_EQ(image.at(200, 200), background);
}

// After red on cell 0, (300, -5, 128) on cell 4 and (10, 200, 30) on the front row: the values
// clamped, the other cells black, cell 4 inside its black frame.
template <typename Image>
void expectThreeColourMessages(const Image& image) {
    using Pixel = std::decay_t<decltype(image.at(0, 0))>;
    const Pixel black{0, 0, 0};
    EXPECT_EQ(middleOfCell(image, 0), (Pixel{255, 0, 0}));
    EXPECT_EQ(middleOfCell(image, 4), (Pixel{255, 0, 128}));
    for (int cell : {6, 7, 8}) {
        EXPECT_EQ(middleOfCell(image, cell), (Pixel{10, 200, 30})) << cell;
    }
    for (int cell : {1, 2, 3, 5}) {
        EXPECT_EQ(middleOfCell(image, cell), black) << cell;
    }
    // cell 4 spans 170..229 x 65..124: its outermost pixels are the frame
    EXPECT_EQ(image.at(170, 95), black);
    EXPECT_EQ(image.at(229, 95), black);
    EXPECT_EQ(image.at(200, 65), black);
    EXPECT_EQ(image.at(200, 124), black);
    EXPECT_EQ(image.at(171, 95), (Pixel{255, 0, 128}));
}

}  // namespace glowpane::test

#endif
