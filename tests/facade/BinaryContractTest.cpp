// A driver compiled from the published interface description alone, without the project's
// header, must see exactly what a driver built on the header sees.
#include "FacadeFixture.h"

namespace immersa::test {
namespace {

struct Session {
    std::vector<std::string> calls;  // the driver's journal, its name taken off each line
    std::string error;               // the error it reported, its name taken off
};

std::string withoutFirstWord(const std::string& line) {
    return line.substr(line.find(' ') + 1);
}

class BinaryContract : public FacadeFixture {
  protected:
    // Plays the storm scene, with a rewind, through the one installed driver.
    Session playStormWith(const std::string& driverFile) {
        journal.clear();
        install({driverFile}, driverFile + ";1;");
        Session session;
        {
            auto facade = makeFacade(true);
            EXPECT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
            facade->setVideoLength(31.0);
            facade->activateDevice(200, true);
            for (int tenth = 0; tenth <= 310; ++tenth) {
                facade->playEffectAtTimeAbs(tenth / 10.0);
            }
            facade->playEffectAtTimeAbs(5.0);
            facade->playEffectAtTimeAbs(12.0);
            facade->setVideoLength(-3.0);
            _pair errors{};
            facade->getDeviceErrorMessages(errors);
            EXPECT_EQ(errors.messageCount, 1) << driverFile;
            if (errors.messageCount == 1) {
                session.error = withoutFirstWord(errors.messages[0]);
            }
        }
        for (const std::string& line : journal.lines()) {
            if (line.find(" unloaded") == std::string::npos) {
                session.calls.push_back(withoutFirstWord(line));
            }
        }
        return session;
    }
};

TEST_F(BinaryContract, DriverWithoutTheProjectHeaderSeesExactlyWhatOneWithItSees) {
    const Session withHeader = playStormWith("alpha.so");
    const Session withoutHeader = playStormWith("independent.so");
    EXPECT_GT(withHeader.calls.size(), 300u);
    EXPECT_EQ(withHeader.error, "cannot play a video of -3 s");
    EXPECT_EQ(withoutHeader.error, withHeader.error);
    EXPECT_EQ(withoutHeader.calls, withHeader.calls);
}

}  // namespace
}  // namespace immersa::test
