// A driver that keeps reading the list a load replaced: in the AddressSanitizer build the
// library's spare entries are poisoned, so the driver's own test stops at the first such read.
#include "FacadeFixture.h"

namespace immersa::test {
namespace {

class LingeringDriver : public FacadeFixture {};

TEST_F(LingeringDriver, UnderAddressSanitizerReadingAReplacedListStopsTheProcess) {
#if defined(IMMERSA_TEST_POISONED_SPARES)
    install({"lingering.so"}, "lingering.so;1;");
    const std::string storm = kExamples + "/storm-scene.xml";
    const std::string sunset = kExamples + "/sunset-autocolor.xml";
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const auto loadTwiceAndPlay = [&] {
        auto facade = makeFacade();
        facade->loadSEMFromDisk(storm.c_str());
        facade->playEffectAtTimeAbs(1.0);  // nothing replaced yet: reads nothing
        facade->loadSEMFromDisk(sunset.c_str());
        facade->playEffectAtTimeAbs(1.0);  // reads the storm's entries, spare by now
    };
    EXPECT_DEATH(loadTwiceAndPlay(), "use-after-poison");
#else
    GTEST_SKIP() << "only the AddressSanitizer build poisons spare entries";
#endif
}

}  // namespace
}  // namespace immersa::test
