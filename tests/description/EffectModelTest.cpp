// The effect model and the location vocabulary shared by the library and the plug-ins.
#include <immersa/ClassificationSchemes.h>
#include <immersa/EffectEntry.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <type_traits>

namespace {

TEST(EffectEntry, FreshEntryHasNoTimeNoKindAndReadsEveryAttributeAsEmpty) {
    const EffectEntry entry;
    EXPECT_EQ(entry.kind, EffectKind::Unknown);
    EXPECT_EQ(entry.time, -1.0);
    EXPECT_EQ(entry.lastPlayed, -1.0);
    EXPECT_EQ(entry.getAttribute("fade"), "");
    EXPECT_TRUE(entry.attributes.empty());  // reading does not insert
}

TEST(EffectEntry, SettingAnAttributeTwiceKeepsOneEntryWithTheLaterValue) {
    EffectEntry entry;
    entry.setAttribute("fade", "1.0");
    entry.setAttribute("fade", "2.5");
    EXPECT_EQ(entry.attributes.size(), 1u);
    EXPECT_EQ(entry.getAttribute("fade"), "2.5");
}

TEST(EffectEntry, CopyOwnsItsAttributeMap) {
    EffectEntry original;
    original.kind = EffectKind::Wind;
    original.time = 2.5;
    original.setAttribute("intensity-value", "40");
    EffectEntry copy = original;
    copy.setAttribute("intensity-value", "80");
    copy.setAttribute("fade", "1.0");
    EXPECT_EQ(original.getAttribute("intensity-value"), "40");
    EXPECT_EQ(original.attributes.size(), 1u);
    EXPECT_EQ(copy.kind, EffectKind::Wind);
    EXPECT_EQ(copy.time, 2.5);
}

TEST(EffectEntry, KindCodesAndNamesAreTheWireValues) {
    const std::pair<std::int32_t, const char*> expected[] = {
        {EffectKind::Unknown, "Unknown"},   {EffectKind::Vibration, "Vibration"},
        {EffectKind::Spraying, "Spraying"}, {EffectKind::Temperature, "Temperature"},
        {EffectKind::Wind, "Wind"},         {EffectKind::Scent, "Scent"},
        {EffectKind::Light, "Light"},       {EffectKind::Fog, "Fog"},
    };
    for (std::int32_t code = 0; code < 8; ++code) {
        EXPECT_EQ(expected[code].first, code);
        EXPECT_STREQ(effectKindName(code), expected[code].second) << code;
    }
    for (std::int32_t outside : {-1, 8, 100, INT32_MIN}) {
        EXPECT_STREQ(effectKindName(outside), "Unknown") << outside;
    }
    static_assert(std::is_same_v<decltype(EffectEntry::kind), std::int32_t>,
                  "the driver contract declares kind a 32-bit signed integer");
}

TEST(ClassificationSchemes, TermsAreConcatenationsWithoutDoubledOrMissingColons) {
    EXPECT_EQ(ClassificationSchemes::locationTerm(ClassificationSchemes::center,
                                                  ClassificationSchemes::anyPosition,
                                                  ClassificationSchemes::front),
              "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front");
    EXPECT_EQ(ClassificationSchemes::everyLocation(), "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:*");
    EXPECT_NE(ClassificationSchemes::everyLocation(),
              ClassificationSchemes::locationTerm(ClassificationSchemes::anyPosition,
                                                  ClassificationSchemes::anyPosition,
                                                  ClassificationSchemes::anyPosition));
}

TEST(ClassificationSchemes, TheNinetySixTermsAreDistinct) {
    using CS = ClassificationSchemes;
    const std::string leftRight[] = {CS::left,        CS::centerLeft, CS::center,
                                     CS::centerRight, CS::right,      CS::anyPosition};
    const std::string vertical[] = {CS::bottom, CS::middle, CS::top, CS::anyPosition};
    const std::string frontBack[] = {CS::back, CS::midway, CS::front, CS::anyPosition};
    std::set<std::string> terms;
    for (const auto& x : leftRight) {
        for (const auto& y : vertical) {
            for (const auto& z : frontBack) {
                terms.insert(CS::locationTerm(x, y, z));
            }
        }
    }
    EXPECT_EQ(terms.size(), 96u);
    EXPECT_EQ(terms.count(CS::everyLocation()), 0u);
    // Terms match only exactly: another letter case or a blank is another term.
    EXPECT_EQ(terms.count("urn:mpeg:mpeg-v:01-SI-LocationCS-NS:Center:*:front"), 0u);
    EXPECT_EQ(terms.count("urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front "), 0u);
    EXPECT_EQ(terms.count("urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front"), 1u);
}

}  // namespace
