// loadSEMHTTP as a host uses it: direct and list mode, HTTP and HTTPS, and the failures, with a
// test driver that shows what reached the drivers.
#include "support/InstallationFolder.h"
#include "support/LocalServers.h"
#include "support/OutputCapture.h"
#include "support/TempDirectory.h"

#include <immersa/Immersa.h>

#include <gtest/gtest.h>

#include <memory>

namespace immersa::test {
namespace {

const std::string kServed = IMMERSA_TEST_DATA_DIR "/http";
// The documented setting, as a host's user sets it.
const char* const kCaFileSetting = "IMMERSA_CA_FILE";

class HttpLoad : public testing::Test, protected PluginSandbox {
  protected:
    HttpLoad() {
        folder.addDriver("alpha.so");
        folder.writePluginList("alpha.so;1;");
        StdoutCapture quiet;
        facade = std::make_unique<Immersa>(false, false, false, 0, 0);
        quiet.text();
        journal.clear();
    }

    // A load whose printed lines are swallowed.
    int load(const std::string& url, const char* name, bool listMode) {
        StdoutCapture quiet;
        StderrCapture quietErrors;
        return facade->loadSEMHTTP(url.c_str(), name, listMode);
    }

    std::unique_ptr<Immersa> facade;
};

TEST_F(HttpLoad, DirectAndListModeLoadTheSameWayAsFromDisk) {
    PythonFolderServer server(kServed);
    ASSERT_EQ(load(server.origin() + "/master/", "action.xml", false), 0);
    EXPECT_TRUE(facade->isEffectsLoaded());
    EXPECT_EQ(facade->getTimeScale(), 90000u);
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 3 0 1 2").size(), 1u);

    ASSERT_EQ(load(server.origin() + "/master/", "cut", true), 0);
    EXPECT_EQ(facade->getTimeScale(), 1u);
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 1 1").size(), 1u);
    EXPECT_TRUE(facade->playEffectAtTimeAbs(1.0));
}

TEST_F(HttpLoad, FailuresReturnOneAndKeepWhatTheDriversHave) {
    PythonFolderServer server(kServed);
    ASSERT_EQ(load(server.origin() + "/master/", "action.xml", false), 0);
    journal.clear();
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(unusedPort()) + "/master/";
    const std::string description = readFileBytes(kServed + "/master/action.xml");
    ScriptedHttpServer anyPath(
        {{{{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(description.size()) +
            "\r\n\r\n" + description}}}});
    struct Case {
        const char* name;
        std::string url;
        const char* data;
        bool listMode;
    };
    const Case cases[] = {
        {"unreachable, direct", unreachable, "action.xml", false},
        {"unreachable, listed", unreachable, "action", true},
        {"a missing file (404 page)", server.origin() + "/master/", "nothing.xml", false},
        {"not a description", server.origin() + "/master/", "notes.txt", false},
        {"no listed name matches: the listing page itself", server.origin() + "/master/", "finale",
         true},
        {"a URL that cannot be split", "http://127.0.0.1", "action.xml", false},
        {"not http at all", "gopher://127.0.0.1/", "action.xml", false},
        // a server that would answer any request with a description
        {"a scheme that is not at the start",
         "abc://x127.0.0.1:" + std::to_string(anyPath.port()) + "/master/http://", "action.xml",
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.url, c.data, c.listMode), 1) << c.name;
        EXPECT_EQ(facade->getTimeScale(), 0u) << c.name;
        EXPECT_TRUE(facade->isEffectsLoaded()) << c.name;
    }
    EXPECT_TRUE(journal.linesWith("setEffects").empty());
}

// Replies whose body is a good description but that are no successful HTTP reply.
TEST_F(HttpLoad, ErrorRepliesAndRepliesThatAreNotHttpFailTheLoadAndSayWhy) {
    const std::string description = readFileBytes(kServed + "/master/action.xml");
    const std::string length = std::to_string(description.size());
    ScriptedHttpServer scripted({
        {{{"XXXXXXXXX200 nonsense\r\nContent-Length: " + length + "\r\n\r\n" + description}}},
        {{{"HTTP/1.1 404 Not Found\r\nContent-Length: " + length + "\r\n\r\n" + description}}},
    });
    TestCertificates certificates;
    TlsFolderServer tls(kServed, certificates);
    ScopedEnvironment trust(kCaFileSetting, certificates.caCertificate);
    struct Case {
        std::string url;
        const char* reason;
    };
    const Case cases[] = {
        {scripted.origin() + "/master/", "does not start with an HTTP/1.x status line"},
        {scripted.origin() + "/master/", "the server answered 404 Not Found"},
        {tls.origin("https") + "/status/404/master/", "the server answered 404 Not Found"},
        {tls.origin("https") + "/status/500/master/", "the server answered 500"},
    };
    for (const Case& c : cases) {
        StdoutCapture quiet;
        StderrCapture err;
        EXPECT_EQ(facade->loadSEMHTTP(c.url.c_str(), "action.xml", false), 1) << c.url;
        quiet.text();
        const std::string printed = err.text();
        EXPECT_NE(printed.find(c.reason), std::string::npos) << c.url << ": " << printed;
    }
    EXPECT_TRUE(journal.linesWith("setEffects").empty());
}

TEST_F(HttpLoad, AnUnreachableServerPrintsTheClientsTwoLines) {
    const std::string port = std::to_string(unusedPort());
    StdoutCapture out;
    EXPECT_EQ(
        facade->loadSEMHTTP(("http://127.0.0.1:" + port + "/master/").c_str(), "action.xml", false),
        1);
    EXPECT_EQ(out.text(),
              port + "\nhost: 127.0.0.1 url: /master/\nError at connecting to host: 127.0.0.1\n");
}

TEST_F(HttpLoad, AnHttpLoadKeepsTheColourControllerAndOnlyTellsTheLightDevices) {
    PythonFolderServer server(IMMERSA_EXAMPLES_DIR);
    const std::string base = server.origin() + "/";
    std::vector<unsigned char> frame(3, 128);  // the facade's frame size is 0 x 0

    ASSERT_EQ(load(base, "sunset-autocolor.xml", false), 0);  // asks: switched on
    EXPECT_TRUE(facade->isAutoColor());
    EXPECT_EQ(journal.linesWith("alpha#1 setAutoColorMode 1").size(), 1u);
    EXPECT_NE(facade->lightFromPicture(frame.data(), 256), -1);

    ASSERT_EQ(load(base, "storm-scene.xml", false), 0);  // does not ask: mode off, controller kept
    EXPECT_FALSE(facade->isAutoColor());
    EXPECT_EQ(journal.linesWith("alpha#1 setAutoColorMode 0").size(), 1u);
    EXPECT_EQ(facade->lightFromPicture(frame.data(), 256), -1);

    ASSERT_EQ(load(base, "sunset-autocolor.xml", false), 0);  // asks again: the controller is there
    EXPECT_TRUE(facade->isAutoColor());
    EXPECT_EQ(journal.linesWith("setAutoColorMode").size(), 2u);  // the devices are not told again
    EXPECT_NE(facade->lightFromPicture(frame.data(), 256), -1);
}

TEST_F(HttpLoad, HttpsLoadsFromAServerTrustedThroughTheCaSetting) {
    TestCertificates certificates;
    TlsFolderServer server(kServed, certificates);
    {
        ScopedEnvironment trust(kCaFileSetting, certificates.caCertificate);
        EXPECT_EQ(load(server.origin("https") + "/master/", "action.xml", false), 0);
        EXPECT_EQ(load(server.origin("https") + "/master/", "action", true), 0);
    }
    ScopedEnvironment noTrust = ScopedEnvironment::unset(kCaFileSetting);
    EXPECT_EQ(load(server.origin("https") + "/master/", "action.xml", false), 1);
}

}  // namespace
}  // namespace immersa::test
