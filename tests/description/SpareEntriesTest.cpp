// Spare entries as a read uses them: built again into new effects one by one, freed a slice at a
// time, and under AddressSanitizer unreadable while they wait.
#include "description/SpareEntries.h"

#include <gtest/gtest.h>

namespace immersa {
namespace {

EffectList entriesWith(std::size_t count, const std::string& value) {
    EffectList list;
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<EffectEntry>();
        entry->kind = EffectKind::Wind;
        entry->time = static_cast<double>(i);
        entry->lastPlayed = 1.0;
        entry->attributes = {{"intensity-value", value}, {"location", "front"}};
        list.push_back(std::move(entry));
    }
    return list;
}

TEST(SpareEntries, EachEffectIsBuiltFromTheLastSpareUntilNoneIsLeft) {
    EffectList list = entriesWith(2, "a long value that keeps its room");
    const EffectEntry* last = list.back().get();
    SpareEntries spares(std::move(list));
    const SemAttribute attributes[] = {{"duration", "2.5"}};
    std::unique_ptr<EffectEntry> built = spares.make(attributes, 1);
    EXPECT_EQ(built.get(), last);
    EXPECT_EQ(built->kind, EffectKind::Unknown);
    EXPECT_EQ(built->time, -1.0);
    EXPECT_EQ(built->lastPlayed, -1.0);
    EXPECT_EQ(built->attributes, (std::map<std::string, std::string>{{"duration", "2.5"}}));
    EXPECT_EQ(spares.size(), 1u);
    spares.make(attributes, 1);
    EXPECT_EQ(spares.size(), 0u);
    // none left: a new entry
    EXPECT_NE(spares.make(attributes, 1), nullptr);
}

TEST(SpareEntries, ASliceFreesAThousandAndTheLastSliceTheRest) {
    SpareEntries spares(entriesWith(2 * SpareEntries::kSlice + 10, "x"));
    spares.freeSlice();
    EXPECT_EQ(spares.size(), SpareEntries::kSlice + 10);
    spares.freeSlice();
    EXPECT_EQ(spares.size(), 10u);
    spares.freeSlice();
    EXPECT_TRUE(spares.empty());
}

// A driver that still reads an entry of a list it was told to let go of reads a spare entry:
// the AddressSanitizer build stops it there, and the entry is readable again once a read has
// built it into an effect.
TEST(SpareEntries, UnderAddressSanitizerAWaitingEntryCannotBeRead) {
#if defined(IMMERSA_TEST_POISONED_SPARES)
    EffectList list = entriesWith(1, "x");
    EffectEntry* kept = list.front().get();
    SpareEntries spares(std::move(list));
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            volatile double time = kept->time;
            (void)time;
        },
        "use-after-poison");
    const SemAttribute attributes[] = {{"location", "left"}};
    std::unique_ptr<EffectEntry> built = spares.make(attributes, 1);
    ASSERT_EQ(built.get(), kept);
    EXPECT_EQ(kept->attributes.at("location"), "left");
#else
    GTEST_SKIP() << "only the AddressSanitizer build poisons spare entries";
#endif
}

}  // namespace
}  // namespace immersa
