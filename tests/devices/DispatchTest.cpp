// The traffic to loaded drivers: effect lists and who keeps them, the playback tick, the device
// switches and the light-device messages.
#include "RegistryFixture.h"

#include "devices/DispatchTime.h"

#include <cmath>

namespace immersa {
namespace {

using test::RegistryFixture;

TEST(DispatchTime, RoundsToTheNearestTenthWithHalvesAwayFromZero) {
    const std::pair<double, double> cases[] = {
        {1.24, 1.2}, {1.25, 1.3},   {2.0, 2.0},    {-0.05, -0.1}, {0.05, 0.1},
        {0.15, 0.2}, {12.34, 12.3}, {-1.25, -1.3}, {0.0, 0.0},    {1e9 + 0.04, 1e9},
    };
    for (const auto& [time, expected] : cases) {
        EXPECT_EQ(roundToTenth(time), expected) << time;
    }
    const double negativeZero = roundToTenth(-0.04);
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero));
}

EffectList effectsAt(std::initializer_list<double> times, std::int32_t kind = EffectKind::Wind) {
    EffectList effects;
    for (double time : times) {
        auto effect = std::make_unique<EffectEntry>();
        effect->kind = kind;
        effect->time = time;
        effects.push_back(std::move(effect));
    }
    return effects;
}

class Dispatch : public RegistryFixture {};

TEST_F(Dispatch, EveryDriverGetsTheListAndThePlayResultIsTheOrOfAllAnswers) {
    DeviceContext& registry = load({"alpha.so", "beta.so"}, "alpha.so;1;beta.so;1;");
    EXPECT_EQ(registry.setEffects(effectsAt({1.0, 2.0})), 2);
    EXPECT_EQ(journal.linesWith("setEffects 2 1 2").size(), 2u);

    EXPECT_FALSE(registry.playAtTime(0.5));
    // the entries are shared: the first driver to hand an effect on marks it for the second
    EXPECT_TRUE(registry.playAtTime(1.0));
    EXPECT_EQ(journal.linesWith("playEffectAtTime 1 played 1:Wind").size(), 1u);
    EXPECT_EQ(journal.linesWith("playEffectAtTime 1").size(), 2u);  // both were called
    EXPECT_EQ(registry.getLastTime(), 1.0);
}

TEST_F(Dispatch, ANewListReplacesTheOldOneAndTheOldEntriesAreNoLongerReachable) {
    DeviceContext& registry = load({"alpha.so", "beta.so"}, "alpha.so;1;beta.so;1;");
    registry.setEffects(effectsAt({1.0, 2.0, 3.0}));
    registry.setEffects(effectsAt({5.0}));
    // The drivers read every entry of their list at every tick; under AddressSanitizer a freed
    // entry here would stop the test.
    EXPECT_FALSE(registry.playAtTime(4.0));
    EXPECT_TRUE(registry.playAtTime(5.0));
    registry.setEffects({});
    EXPECT_FALSE(registry.playAtTime(6.0));
    EXPECT_EQ(journal.linesWith("setEffects 0").size(), 2u);
}

// The list a load replaced is spare: one read at a time takes it, and gives back what it left.
TEST_F(Dispatch, TheReplacedListIsSpareForOneReadAtATime) {
    DeviceContext& registry = load({"alpha.so"}, "alpha.so;1;");
    registry.setEffects(effectsAt({1.0, 2.0, 3.0}));
    EXPECT_EQ(registry.takeSpares().size(), 0u);  // alpha holds the only list
    registry.setEffects(effectsAt({5.0}));
    SpareEntries taken = registry.takeSpares();
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_EQ(registry.takeSpares().size(), 0u);  // a second read meanwhile gets none
    const SemAttribute attribute[] = {{"location", "front"}};
    taken.make(attribute, 1);
    registry.returnSpares(std::move(taken));
    taken = registry.takeSpares();
    EXPECT_EQ(taken.size(), 2u);
    // A load finished while this read ran: its replaced list is the spares now, and what the
    // read gives back is freed.
    registry.setEffects(effectsAt({6.0}));
    registry.returnSpares(std::move(taken));
    EXPECT_EQ(registry.takeSpares().size(), 1u);
}

TEST_F(Dispatch, EveryTickFreesASliceOfTheSpares) {
    DeviceContext& registry = load({"alpha.so"}, "alpha.so;1;");
    EffectList many;
    for (std::size_t i = 0; i < SpareEntries::kSlice + 1; ++i) {
        many.push_back(std::make_unique<EffectEntry>());
    }
    registry.setEffects(std::move(many));
    registry.setEffects({});
    registry.playAtTime(0.1);
    SpareEntries left = registry.takeSpares();
    EXPECT_EQ(left.size(), 1u);
    registry.returnSpares(std::move(left));
    registry.playAtTime(0.2);
    EXPECT_EQ(registry.takeSpares().size(), 0u);
}

TEST_F(Dispatch, DeviceTypeSwitchesReachADriverOncePerDeclaration) {
    DeviceContext& registry =
        load({"alpha.so", "beta.so"}, "alpha.so;1;beta.so;1;");  // 100,200,200 and 7
    registry.activateByDeviceType(200, true);
    registry.activateByDeviceType(7, false);
    registry.activateByDeviceType(300, true);
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"alpha#1 activateDevice 200 1",
                                                         "alpha#1 activateDevice 200 1",
                                                         "beta#1 activateDevice 7 0"}));
}

TEST_F(Dispatch, ColourMessagesReachOnlyTheLightDevices) {
    DeviceContext& registry =
        load({"alpha.so", "beta.so", "nyi.so"}, "alpha.so;1;beta.so;1;nyi.so;1;");
    registry.setAutoColorMode(true);
    const std::string centreFront = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front";
    const RegionColorMessage colour{&centreFront, 300, -5, 128};
    registry.sendColorFrame(&colour, 1);
    EXPECT_TRUE(journal.linesWith("beta").empty());
    EXPECT_EQ(journal.linesWith("setAutoColorMode 1").size(), 2u);
    // the numbers reach the drivers unchanged; clamping is theirs to do
    EXPECT_EQ(
        journal.linesWith("setColor urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front 300 -5 128")
            .size(),
        2u);
    EXPECT_EQ(journal.linesWith("colorFrameDone").size(), 2u);
}

// The kinds driver compares kind with plain numbers and hands a wind on as kind 6.
TEST_F(Dispatch, ADriverReadsAndWritesKindsAsPlainNumbers) {
    DeviceContext& registry = load({"kinds.so"}, "kinds.so;1;");
    EffectList effects = effectsAt({1.0});
    effects.push_back(std::move(effectsAt({1.0}, EffectKind::Fog).front()));
    effects.push_back(std::move(effectsAt({1.0}, 0).front()));
    registry.setEffects(std::move(effects));
    EXPECT_TRUE(registry.playAtTime(1.0));
    EXPECT_EQ(journal.lines(),
              (std::vector<std::string>{"kinds play 6 Light (a light)", "kinds play 7 Fog"}));
}

TEST_F(Dispatch, WithoutDriversEveryFanOutDoesNothing) {
    DeviceContext& registry = load({}, "");
    EXPECT_EQ(registry.setEffects(effectsAt({1.0})), 0);
    EXPECT_FALSE(registry.playAtTime(1.0));
    registry.activateAll(true);
    const std::string somewhere = "x";
    const RegionColorMessage colour{&somewhere, 1, 2, 3};
    registry.sendColorFrame(&colour, 1);
    EXPECT_TRUE(registry.collectErrorMessages().empty());
    EXPECT_TRUE(journal.lines().empty());
}

}  // namespace
}  // namespace immersa
