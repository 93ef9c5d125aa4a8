// The registry's life: sharing by reference count, destruction before unloading, and the error
// protocol.
#include "RegistryFixture.h"

namespace immersa {
namespace {

using test::RegistryFixture;

class DeviceContextTest : public RegistryFixture {};

TEST_F(DeviceContextTest, FacadesShareOneInstanceAndTheLastReleaseDestroysIt) {
    DeviceContext& first = load({"alpha.so"}, "alpha.so;1;");
    DeviceContext* second = DeviceContext::acquire(true);  // the flag of a later facade is ignored
    EXPECT_EQ(second, &first);
    DeviceContext::release();
    EXPECT_TRUE(journal.linesWith("destroyed").empty());  // the first holder keeps the drivers
    DeviceContext::release();
    context = nullptr;
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"alpha#1 destroyed", "alpha unloaded"}));

    // a new first holder loads the plug-ins again, with its own flag
    test::StdoutCapture quiet;
    DeviceContext* third = DeviceContext::acquire(true);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->driverCount(), 1u);
    DeviceContext::release();
    quiet.text();
    EXPECT_EQ(journal.linesWith("created driverFlag=1").size(), 1u);
}

TEST_F(DeviceContextTest, EveryDriverIsDestroyedBeforeAnyLibraryIsUnloaded) {
    load({"alpha.so", "beta.so", "nyi.so"}, "alpha.so;1;beta.so;1;nyi.so;1;");
    DeviceContext::release();
    context = nullptr;
    const std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(lines[i].find(" destroyed"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i + 3].find(" unloaded"), std::string::npos) << lines[i + 3];
    }
    // libraries go in the order they were loaded
    EXPECT_EQ(lines[3], "alpha unloaded");
    EXPECT_EQ(lines[4], "beta unloaded");
    EXPECT_EQ(lines[5], "nyi unloaded");
}

TEST_F(DeviceContextTest, PendingErrorsAreCollectedInDriverOrderOnceWithNyiForTheDefaultText) {
    DeviceContext& registry =
        load({"alpha.so", "beta.so", "nyi.so"}, "alpha.so;1;beta.so;1;nyi.so;1;");
    EXPECT_TRUE(registry.collectErrorMessages().empty());

    registry.setVideoLength(-1.0);  // each probe driver raises an error
    const std::vector<std::string> order = callOrder("setVideoLength");
    ASSERT_EQ(order.size(), 3u);
    std::vector<std::string> expected;
    for (const std::string& name : order) {
        expected.push_back(name == "nyi#1" ? "NYI" : name + " cannot play a video of -1 s");
    }
    EXPECT_EQ(registry.collectErrorMessages(), expected);
    EXPECT_TRUE(registry.collectErrorMessages().empty());  // collecting cleared them
}

TEST_F(DeviceContextTest, DriversAreVisitedInAscendingAddressOrder) {
    DeviceContext& registry = load({"alpha.so", "beta.so"}, "alpha.so;1;beta.so;1;alpha.so;1;");
    registry.activateAll(true);
    registry.setVideoLength(1.0);
    // every fan-out takes the same order
    EXPECT_EQ(callOrder("activateAllDevices").size(), 3u);
    EXPECT_EQ(callOrder("activateAllDevices"), callOrder("setVideoLength"));
}

}  // namespace
}  // namespace immersa
