// A device registry loaded with real test drivers from a temporary installation folder, held for
// one test and released at its end.
#ifndef IMMERSA_TESTS_DEVICES_REGISTRYFIXTURE_H
#define IMMERSA_TESTS_DEVICES_REGISTRYFIXTURE_H

#include "devices/DeviceContext.h"

#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

namespace immersa::test {

class RegistryFixture : public testing::Test, protected PluginSandbox {
  protected:
    // Installs the drivers (file names such as "alpha.so"), writes the list and creates the
    // registry; the loader's lines are swallowed.
    DeviceContext& load(const std::vector<std::string>& driverFiles,
                        const std::string& pluginList) {
        for (const std::string& file : driverFiles) {
            folder.addDriver(file);
        }
        folder.writePluginList(pluginList);
        StdoutCapture quiet;
        context = DeviceContext::acquire(false);
        EXPECT_NE(context, nullptr);
        quiet.text();
        journal.clear();
        return *context;
    }

    void TearDown() override {
        if (context != nullptr) {
            DeviceContext::release();
            context = nullptr;
        }
    }

    // The drivers' names ("alpha#1") in the order a fan-out reached them, from the journal.
    std::vector<std::string> callOrder(const std::string& call) const {
        std::vector<std::string> names;
        for (const std::string& line : journal.linesWith(" " + call)) {
            names.push_back(line.substr(0, line.find(' ')));
        }
        return names;
    }

    DeviceContext* context = nullptr;
};

}  // namespace immersa::test

#endif
