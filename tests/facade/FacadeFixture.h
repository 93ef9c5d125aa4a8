// Facades over real test drivers from a temporary installation folder.
#ifndef IMMERSA_TESTS_FACADE_FACADEFIXTURE_H
#define IMMERSA_TESTS_FACADE_FACADEFIXTURE_H

#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"

#include <immersa/Immersa.h>

#include <gtest/gtest.h>

#include <memory>

namespace immersa::test {

class FacadeFixture : public testing::Test, protected PluginSandbox {
  protected:
    void install(const std::vector<std::string>& driverFiles, const std::string& pluginList) {
        for (const std::string& file : driverFiles) {
            folder.addDriver(file);
        }
        folder.writePluginList(pluginList);
    }

    // A facade whose construction's lines are swallowed.
    std::unique_ptr<Immersa> makeFacade(bool driverFlag = false, bool autoColor = false) {
        StdoutCapture quiet;
        auto facade = std::make_unique<Immersa>(false, driverFlag, autoColor, 640, 360);
        quiet.text();
        return facade;
    }

    // The times the drivers named (for example "alpha#1") received, in order.
    std::vector<std::string> dispatchedTimes(const std::string& driver = "alpha#1") const {
        std::vector<std::string> times;
        for (const std::string& line : journal.linesWith(driver + " playEffectAtTime ")) {
            const std::size_t start = line.find("playEffectAtTime ") + 17;
            times.push_back(line.substr(start, line.find(' ', start) - start));
        }
        return times;
    }
};

const std::string kExamples = IMMERSA_EXAMPLES_DIR;
const std::string kData = IMMERSA_TEST_DATA_DIR;

}  // namespace immersa::test

#endif
