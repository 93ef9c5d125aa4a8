// The effect model and the location vocabulary shared by the library and the plug-ins.
#include <immersa/ClassificationSchemes.h>
#include <immersa/EffectEntry.h>

#include <gtest/gtest.h>

#include <set>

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
    const std::pair<int, const char*> expected[] = {
        {0, "Unknown"}, {1, "Vibration"}, {2, "Spraying"}, {3, "Temperature"},
        {4, "Wind"},    {5, "Scent"},     {6, "Light"},    {7, "Fog"},
    };
    for (const auto& [code, name] : expected) {
        EXPECT_STREQ(effectKindName(static_cast<EffectKind>(code)), name) << code;
    }
    EXPECT_STREQ(effectKindName(static_cast<EffectKind>(8)), "Unknown");
    EXPECT_EQ(sizeof(EffectKind), 4u);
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
