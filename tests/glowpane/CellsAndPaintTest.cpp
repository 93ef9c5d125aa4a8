// Colour cells, the location table, device types, attribute numbers, and what a paint draws.
#include "DriverFixture.h"

#include "PaintPlan.h"
#include "common/NumberText.h"

#include <immersa/ClassificationSchemes.h>

#include <algorithm>

namespace glowpane::test {
namespace {

using CS = ClassificationSchemes;

std::vector<std::int32_t> sorted(std::vector<std::int32_t> cells) {
    std::sort(cells.begin(), cells.end());
    return cells;
}

TEST(LocationCellTable, ATermNamesACellARowAColumnOrEverything) {
    const LocationCellTable table;
    struct Case {
        std::string term;
        std::vector<std::int32_t> cells;
    };
    const Case cases[] = {
        {CS::locationTerm(CS::centerLeft, CS::anyPosition, CS::back), {0}},
        {CS::locationTerm(CS::center, CS::anyPosition, CS::front), {7}},
        {CS::locationTerm(CS::right, CS::top, CS::anyPosition), {2, 5, 8}},
        {CS::locationTerm(CS::anyPosition, CS::middle, CS::midway), {3, 4, 5}},
        {CS::locationTerm(CS::anyPosition, CS::anyPosition, CS::anyPosition),
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {CS::locationTerm(CS::left, CS::bottom, CS::front), {6}},
        {CS::locationTerm(CS::centerLeft, CS::anyPosition, CS::front), {6}},
        {CS::locationTerm(CS::left, CS::bottom, CS::anyPosition), {0, 3, 6}},
        {CS::locationTerm(CS::centerRight, CS::middle, CS::midway), {5}},
        {CS::everyLocation(), {}},
        {CS::locationTerm(CS::left, CS::bottom, CS::front) + " ", {}},
        {"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:Left:bottom:front", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted(table.lookup(c.term)), c.cells) << c.term;
    }
}

class CellColours : public DriverFixture {};

TEST_F(CellColours, ColoursAreClampedAndLandInTheTermsCells) {
    driver->setColor(CS::locationTerm(CS::center, CS::anyPosition, CS::front), 300, -5, 128);
    const Rgb cell = paintState().cellColors[7].load();
    EXPECT_EQ(cell.red, 255);
    EXPECT_EQ(cell.green, 0);
    EXPECT_EQ(cell.blue, 128);

    driver->setColor(CS::locationTerm(CS::anyPosition, CS::top, CS::back), 1, 2, 3);
    for (int i : {0, 1, 2}) {
        const Rgb row = paintState().cellColors[i].load();
        EXPECT_EQ(row.red + row.green * 10 + row.blue * 100, 321) << i;
    }
    driver->setColor(CS::everyLocation(), 9, 9, 9);  // not a key: nothing changes
    EXPECT_EQ(paintState().cellColors[7].load().red, 255);
}

TEST_F(CellColours, ANewDriverResetsTheGeometryAndFillsButKeepsTheColours) {
    driver->setColor(CS::locationTerm(CS::left, CS::top, CS::back), 10, 20, 30);
    add(EffectKind::Wind, 0.0, {{"activate", "true"}, {"intensity-value", "70"}});
    handOver();
    driver->playEffectAtTime(0.0);
    EXPECT_EQ(sideFill(), 0.7f);
    paintState().bottomGauge.rect.store({1, 2, 3, 4});

    StdoutCapture quiet;
    debugInterface next;
    next.window()->waitUntilStarted();
    quiet.text();
    EXPECT_EQ(sideFill(), 0.0f);
    const Rect bottom = paintState().bottomGauge.rect.load();
    EXPECT_EQ(bottom.left, 10);
    EXPECT_EQ(bottom.bottom, 290);
    EXPECT_EQ(paintState().cellColors[0].load().green, 20);
}

TEST_F(CellColours, DeviceTypesAreAppendedAfterWhatTheListHolds) {
    std::vector<std::int32_t> types = {7};
    std::vector<std::int32_t>* list = &types;
    driver->getDeviceTypes(list);
    EXPECT_EQ(types, (std::vector<std::int32_t>{7, 100, 200, 300}));
}

// The rule of drivers/common/NumberText.h: atof's, but a number that is not finite counts as none
// (a gauge level of NaN would reach the painter's conversion to whole pixels, undefined for it).
TEST(NumberText, ReadsTheLeadingNumberLikeAtof) {
    using immersa::drivers::readNumber;
    const std::pair<const char*, double> cases[] = {
        {"40", 40.0}, {"0.5", 0.5},   {" 12", 12.0}, {"+3", 3.0},   {"-2.5e1x", -25.0},
        {".5", 0.5},  {"1.5 s", 1.5}, {"", 0.0},     {"abc", 0.0},  {"-", 0.0},
        {"+-1", 0.0}, {"\t\n7", 7.0}, {"nan", 0.0},  {"-inf", 0.0}, {"1e999", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(readNumber(text), expected) << '"' << text << '"';
    }
}

// The painted extent of each gauge for a fill.
Rect filledRect(float sideFill, float bottomFill, int step) {
    PaintState state;
    resetPaintGeometry(state);
    state.sideGauges[0].fill.store(sideFill);
    state.sideGauges[1].fill.store(sideFill);
    state.bottomGauge.fill.store(bottomFill);
    return planPaint(state)[static_cast<std::size_t>(step)].rect;
}

TEST(PaintPlan, CellsThenGaugesEachFilledThenFramed) {
    PaintState state;
    resetPaintGeometry(state);
    const std::vector<PaintStep> steps = planPaint(state);
    ASSERT_EQ(steps.size(), 24u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(steps[2 * i].kind, PaintStep::Kind::Fill);
        EXPECT_EQ(steps[2 * i + 1].kind, PaintStep::Kind::Frame);
        EXPECT_EQ(steps[2 * i].rect.left, 105 + 65 * (i % 3));
        EXPECT_EQ(steps[2 * i].rect.top, 65 * (i / 3));
        EXPECT_EQ(steps[2 * i].rect.right - steps[2 * i].rect.left, 60);
    }
    EXPECT_EQ(steps[18].color.blue, 255);   // left wind gauge
    EXPECT_EQ(steps[20].color.blue, 255);   // right wind gauge
    EXPECT_EQ(steps[22].color.green, 255);  // vibration gauge
    EXPECT_EQ(steps[23].rect.top, 260);
}

TEST(PaintPlan, GaugesFillTruncatedToWholePixels) {
    struct Case {
        float side, bottom;
        int leftTop, bottomRight;  // top row of the left gauge's fill, right end of the bottom one
    };
    const Case cases[] = {
        {0.0f, 0.0f, 190, 10},      {0.5f, 0.25f, 95, 105}, {1.0f, 1.0f, 0, 390},
        {0.333f, 0.333f, 127, 136}, {1.5f, 1.2f, -95, 466},  // beyond the frame, not clamped
    };
    for (const Case& c : cases) {
        const Rect left = filledRect(c.side, c.bottom, 18);
        EXPECT_EQ(left.top, c.leftTop) << c.side;
        EXPECT_EQ(left.bottom, 190);
        EXPECT_EQ(filledRect(c.side, c.bottom, 20).top, c.leftTop);
        const Rect bottom = filledRect(c.side, c.bottom, 22);
        EXPECT_EQ(bottom.left, 10);
        EXPECT_EQ(bottom.right, c.bottomRight) << c.bottom;
    }
}

}  // namespace
}  // namespace glowpane::test
