// Loads replace the drivers' lists; the entries of a replaced list must be freed, or a player that
// loads a description per video grows without end.
#include "FacadeFixture.h"

#include "support/SystemAccess.h"

namespace immersa::test {
namespace {

class FacadeMemory : public FacadeFixture {};

std::size_t bytesInUse() {
    return heapBytesInUse();
}

TEST_F(FacadeMemory, AThousandLoadsKeepOnlyTheLastList) {
    install({"alpha.so", "beta.so"}, "alpha.so;1;beta.so;1;");
    const std::string storm = kExamples + "/storm-scene.xml";
    const std::string campfire = kExamples + "/campfire-colours.txt";
    auto facade = makeFacade();
    ScopedEnvironment quietJournal = ScopedEnvironment::unset("IMMERSA_PROBE_JOURNAL");
    // one round first, so that every lasting allocation of the first load is made
    ASSERT_EQ(facade->loadSEMFromDisk(storm.c_str()), 0);
    facade->playEffectAtTimeAbs(1.0);
    const std::size_t before = bytesInUse();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(i % 2 == 0 ? facade->loadSEMFromDisk(storm.c_str())
                             : facade->loadWithPreLoader(campfire.c_str()),
                  0);
        facade->playEffectAtTimeAbs(i % 30);  // the drivers read their current list
    }
    ASSERT_EQ(facade->loadSEMFromDisk(storm.c_str()), 0);
    const std::size_t after = bytesInUse();
    // 1,000 lists of 10 to 13 effects take well over a megabyte if they are kept; a list and the
    // heap's own bookkeeping stay far below.
    if (before != 0 || after != 0) {  // a sanitizer's allocator reports nothing here
        EXPECT_LT(after, before + 64 * 1024) << "before " << before << " after " << after;
    }
}

}  // namespace
}  // namespace immersa::test
