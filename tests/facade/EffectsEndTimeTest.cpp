// Where the loaded effects end, as a host showing progress asks for it across loads.
#include "FacadeFixture.h"

#include "support/TempDirectory.h"

namespace immersa::test {
namespace {

class EffectsEndTime : public FacadeFixture {
  protected:
    void SetUp() override { install({"alpha.so"}, "alpha.so;1;"); }
};

TEST_F(EffectsEndTime, FollowsTheEffectsTheDriversHoldFromLoadToLoad) {
    auto facade = makeFacade();
    EXPECT_EQ(facade->getEffectsEndTime(), 0.0);  // nothing loaded

    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    EXPECT_DOUBLE_EQ(facade->getEffectsEndTime(), 30.0);  // the last wind's time plus duration

    // a failed load leaves the drivers their effects
    EXPECT_EQ(facade->loadSEMFromDisk("/nonexistent/scene.xml"), 1);
    EXPECT_DOUBLE_EQ(facade->getEffectsEndTime(), 30.0);

    // colours without a duration end where the last one starts
    facade->loadWithPreLoader((kExamples + "/campfire-colours.txt").c_str());
    EXPECT_DOUBLE_EQ(facade->getEffectsEndTime(), 10.0);

    // a duration that is no number counts as none; the latest end wins over the last effect
    TempDirectory folder;
    const std::string path = folder.write("ends.xml",
                                          "<SEM timeScale=\"10\">"
                                          "<Effect type=\"WindType\" pts=\"10\" duration=\"45\"/>"
                                          "<Effect type=\"WindType\" pts=\"20\" duration=\"long\"/>"
                                          "</SEM>");
    ASSERT_EQ(facade->loadSEMFromDisk(path.c_str()), 0);
    EXPECT_DOUBLE_EQ(facade->getEffectsEndTime(), 5.5);
}

}  // namespace
}  // namespace immersa::test
