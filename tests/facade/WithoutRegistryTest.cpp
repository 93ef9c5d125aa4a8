// A facade whose device registry could not be created (the allocation failed): it holds none and
// every operation that would reach the drivers does nothing.
#include "FacadeFixture.h"

#include <new>

namespace {

// The registry is the library's only allocation that asks for null instead of an exception.
bool failNothrowAllocations = false;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failNothrowAllocations) {
        return nullptr;
    }
    try {
        return ::operator new(size);  // freed by the ordinary delete
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace immersa::test {
namespace {

class WithoutRegistry : public FacadeFixture {};

TEST_F(WithoutRegistry, EveryOperationWorksAndReachesNoDriver) {
    install({"alpha.so"}, "alpha.so;1;");
    failNothrowAllocations = true;
    auto facade = makeFacade();
    failNothrowAllocations = false;

    EXPECT_EQ(facade->getDeviceContextErrorMessage(), 0);
    _pair errors{};
    errors.messageCount = 7;
    EXPECT_EQ(facade->getDeviceErrorMessages(errors), 0);
    EXPECT_EQ(errors.messageCount, 0);
    EXPECT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    EXPECT_TRUE(facade->isEffectsLoaded());
    EXPECT_EQ(facade->getTimeScale(), 1000u);
    EXPECT_FALSE(facade->playEffectAtTimeAbs(0.0));
    EXPECT_FALSE(facade->playEffectAtTimeRel(0.1));
    EXPECT_EQ(facade->setVideoLength(10.0), 0);
    EXPECT_EQ(facade->activateDevice(200, true), 0);
    EXPECT_EQ(facade->loadWithPreLoader((kExamples + "/campfire-colours.txt").c_str()), 0);
    EXPECT_TRUE(journal.lines().empty());  // no plug-in was even loaded
    facade.reset();

    // the failed creation was balanced by its release: the next facade gets a registry
    auto next = makeFacade();
    EXPECT_EQ(journal.linesWith("alpha#1 created").size(), 1u);
}

}  // namespace
}  // namespace immersa::test
