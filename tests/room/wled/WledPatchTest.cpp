// WLED strips in the patch: the protocols' ports, pixel ranges, an ambient strip laid out by
// region, and each mistake refused with one message naming where and what.
#include "PatchReader.h"

#include <gtest/gtest.h>

namespace room {
namespace {

const char* const kStrip =
    R"({"name": "tv", "protocol": "wled", "destination": "127.0.0.1", "pixels": 70})";

std::string patchWith(const std::string& outputs, const std::string& fixtures) {
    return "{\"outputs\": [" + outputs +
           R"(], "profiles": [{"name": "led", "channels": ["red", "green", "blue"]}],)" +
           "\"fixtures\": [" + fixtures + "]}";
}

std::string light(const std::string& fields) {
    return R"({"name": "glow", "kind": "light", "output": "tv", "profile": "led")" + fields + "}";
}

TEST(WledPatchTest, StripsTakeTheirProtocolsPortsAndFixturesTheirPixels) {
    const std::string text = patchWith(
        std::string(kStrip) +
            R"(, {"name": "desk", "protocol": "wled", "destination": "wled-desk.local",
                  "mode": "realtime", "pixels": 600, "timeout-seconds": 5, "refresh-hz": 30})",
        light(R"(, "first-pixel": 10, "pixel-count": 20)") +
            R"(, {"name": "desk-all", "kind": "light", "output": "desk", "profile": "led"})");
    Patch patch;
    std::string error;
    ASSERT_TRUE(parsePatch(text, "p.json", patch, error)) << error;
    EXPECT_EQ(patch.outputs[0].protocol, Protocol::Wled);
    EXPECT_EQ(patch.outputs[0].wled.protocol, WledProtocol::Ddp);
    EXPECT_EQ(patch.outputs[0].port, 4048);
    EXPECT_EQ(patch.outputs[0].refreshHz, 40.0);
    EXPECT_EQ(patch.outputs[1].wled.protocol, WledProtocol::Realtime);
    EXPECT_EQ(patch.outputs[1].port, 21324);
    EXPECT_EQ(patch.outputs[1].host, "wled-desk.local");
    EXPECT_EQ(patch.outputs[1].wled.pixels, 600);
    EXPECT_EQ(patch.outputs[1].wled.timeoutSeconds, 5);
    EXPECT_EQ(patch.fixtures[0].firstPixel, 10);
    EXPECT_EQ(patch.fixtures[0].pixelCount, 20);
    EXPECT_EQ(patch.fixtures[1].firstPixel, 0);
    EXPECT_EQ(patch.fixtures[1].pixelCount, 600);  // the whole strip by default
}

TEST(WledPatchTest, AnAmbientStripIsOnePartPerRegionUpTheLeftAcrossTheTopAndDownTheRight) {
    Patch patch;
    std::string error;
    ASSERT_TRUE(parsePatch(patchWith(kStrip, light(R"(, "ambient": "left-top-right")")), "p.json",
                           patch, error))
        << error;
    const std::vector<std::string> regions = {
        "centerleft:*:front", "centerleft:*:midway",  "centerleft:*:back",  "center:*:back",
        "centerright:*:back", "centerright:*:midway", "centerright:*:front"};
    ASSERT_EQ(patch.fixtures.size(), regions.size());
    int next = 0;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const Fixture& part = patch.fixtures[i];
        EXPECT_EQ(part.name, "glow/" + std::to_string(i + 1));
        const Location& where = part.colourLocation;
        EXPECT_EQ(where.parts[0] + ":" + where.parts[1] + ":" + where.parts[2], regions[i]);
        EXPECT_EQ(part.firstPixel, next) << "no gap, no overlap";
        EXPECT_EQ(part.pixelCount, 10);
        next += part.pixelCount;
    }
    // An uneven share leaves no pixel out.
    ASSERT_TRUE(parsePatch(
        patchWith(kStrip, light(R"(, "pixel-count": 8, "ambient": ["center:*:back", "*:*:*", )"
                                R"("centerleft:*:midway"])")),
        "p.json", patch, error))
        << error;
    ASSERT_EQ(patch.fixtures.size(), 3u);
    EXPECT_EQ(
        patch.fixtures[0].pixelCount + patch.fixtures[1].pixelCount + patch.fixtures[2].pixelCount,
        8);
    EXPECT_EQ(patch.fixtures[2].firstPixel + patch.fixtures[2].pixelCount, 8);
}

TEST(WledPatchTest, EachMistakeGetsAMessageNamingWhereAndWhat) {
    const auto strip = [](const std::string& fields) {
        return R"({"name": "tv", "protocol": "wled", "destination": "127.0.0.1", )" + fields + "}";
    };
    struct Case {
        std::string outputs;
        std::string fixtures;
        std::string message;
    };
    const Case cases[] = {
        {strip(R"("pixels": 0)"), light(""),
         R"(output "tv": field "pixels": 0 is outside 1..15360)"},
        {strip(R"("pixels": 10, "mode": "e131")"), light(""),
         R"(output "tv": field "mode": "e131" is neither "ddp" nor "realtime")"},
        {strip(R"("pixels": 10, "timeout-seconds": 3)"), light(""),
         R"(output "tv": field "timeout-seconds": is for "mode": "realtime")"},
        {strip(R"("pixels": 10, "universe": 1)"), light(""),
         R"(output "tv": unknown field "universe")"},
        {kStrip, light(R"(, "first-pixel": 70)"),
         R"(fixture "glow": field "first-pixel": 70 is outside 0..69)"},
        {kStrip, light(R"(, "first-pixel": 60, "pixel-count": 11)"),
         R"(fixture "glow": field "pixel-count": 11 is outside 1..10)"},
        {kStrip,
         light(R"(, "pixel-count": 10)") + R"(, {"name": "more", "kind": "light", "output": "tv",
                                               "profile": "led", "first-pixel": 9})",
         R"(fixture "more": pixel 9 of output "tv" is already fixture "glow"'s)"},
        {kStrip, R"({"name": "fan", "kind": "wind", "output": "tv", "profile": "led"})",
         R"(fixture "fan": field "kind": a WLED strip shows lights only)"},
        {kStrip, light(R"(, "pixel-count": 5, "ambient": "left-top-right")"),
         R"(fixture "glow": field "ambient": 7 regions on 5 pixels)"},
        {kStrip, light(R"(, "ambient": "left-top-right", "colour-location": "*:*:*")"),
         R"(fixture "glow": field "colour-location": an ambient strip follows the regions of )"
         R"("ambient")"},
        {kStrip, light(R"(, "ambient": ["left"])"),
         R"(fixture "glow": field "ambient": "left" needs three parts such as )"
         R"("centerleft:*:midway")"},
        {kStrip, light(R"(, "topic": "t")"),
         R"(fixture "glow": field "topic": is for fixtures on mqtt outputs)"},
    };
    for (const Case& c : cases) {
        Patch patch;
        std::string error;
        EXPECT_FALSE(parsePatch(patchWith(c.outputs, c.fixtures), "p.json", patch, error))
            << c.message;
        EXPECT_EQ(error, "p.json: " + c.message);
    }
}

}  // namespace
}  // namespace room
