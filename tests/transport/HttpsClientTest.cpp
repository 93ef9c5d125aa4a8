// The HTTPS client against a local TLS server whose certificate a CA of the test's own signed:
// verification succeeds with the CA named in the setting and fails without it, and every failure
// is printed and shown.
#include "transport/DescriptionDownload.h"
#include "transport/HttpsClient.h"

#include "platform/HttpsSession.h"

#include "support/InstallationFolder.h"
#include "support/LocalServers.h"
#include "support/OutputCapture.h"
#include "support/SystemAccess.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

namespace immersa {
namespace {

using test::ScopedEnvironment;

const std::string kServed = IMMERSA_TEST_DATA_DIR "/http";
const std::string kUnresolvedBox = " has occured and can't be resolved. No SEM will be loaded!\n";

struct Fetched {
    std::string text;
    std::string out;
    std::string err;
};

Fetched get(const std::string& url, const std::string& suffix) {
    test::StdoutCapture out;
    test::StderrCapture err;
    Fetched fetched;
    fetched.text = HttpsClient().get(url, suffix);
    fetched.out = out.text();
    fetched.err = err.text();
    return fetched;
}

class HttpsClientTest : public testing::Test {
  protected:
    test::TestCertificates certificates;
    test::TlsFolderServer server{kServed, certificates};
    std::string base = server.origin("https") + "/master/";
};

TEST_F(HttpsClientTest, ATrustedServerGivesTheBodyAndTheFullUrlIsPrintedOnce) {
    ScopedEnvironment trust(platform::kExtraCaFileVariable, certificates.caCertificate);
    const Fetched fetched = get(base, "action.xml");
    EXPECT_EQ(fetched.text, test::readFileBytes(kServed + "/master/action.xml"));
    EXPECT_EQ(fetched.out, base + "action.xml\n");
    EXPECT_EQ(fetched.err, "");
}

TEST_F(HttpsClientTest, WithoutTheCaTheCertificateCheckFailsTheRequest) {
    ScopedEnvironment noTrust = ScopedEnvironment::unset(platform::kExtraCaFileVariable);
    const std::string untrustedCode = std::to_string(test::httpsUntrustedCode());
    const Fetched fetched = get(base, "action.xml");
    EXPECT_EQ(fetched.text, "");
    EXPECT_EQ(fetched.out, base + "action.xml\nError " + untrustedCode + " has occurred.\n");
    EXPECT_EQ(fetched.err.rfind("HTTPS - Client: Error " + untrustedCode + kUnresolvedBox, 0), 0u)
        << fetched.err;
    EXPECT_NE(fetched.err.find("certificate"), std::string::npos) << fetched.err;  // and why
}

TEST_F(HttpsClientTest, AnErrorStatusFailsTheRequestWhateverItsBodyHolds) {
    ScopedEnvironment trust(platform::kExtraCaFileVariable, certificates.caCertificate);
    const std::string origin = server.origin("https");
    struct Case {
        std::string base;
        const char* suffix;
        const char* answer;
    };
    const Case cases[] = {
        {base, "missing.xml", "404 File not found"},
        // a description served as an error page
        {origin + "/status/404/master/", "action.xml", "404 Not Found"},
        {origin + "/status/500/master/", "action.xml", "500 Internal Server Error"},
    };
    for (const Case& c : cases) {
        const Fetched fetched = get(c.base, c.suffix);
        EXPECT_EQ(fetched.text, "") << c.base;
        EXPECT_EQ(fetched.out, c.base + c.suffix + "\n");  // no message box
        EXPECT_EQ(fetched.err, "HTTPS - Client: " + c.base + c.suffix + ": the server answered " +
                                   c.answer + "\n");
    }
    EXPECT_EQ(get(origin + "/status/203/master/", "action.xml").text,
              test::readFileBytes(kServed + "/master/action.xml"));
}

TEST_F(HttpsClientTest, AServerThatSendsTooSlowlyIsCutOffAtTheReplyDeadline) {
    ScopedEnvironment trust(platform::kExtraCaFileVariable, certificates.caCertificate);
    const std::string url = server.origin("https") + "/dribble/";
    test::StdoutCapture out;
    test::StderrCapture err;
    const std::string timeoutCode = std::to_string(test::httpsTimeoutCode());
    EXPECT_EQ(HttpsClient().get(url, "action.xml", HttpDeadlines{2000, 10000, 1500}), "");
    EXPECT_EQ(out.text(), url + "action.xml\nError " + timeoutCode + " has occurred.\n");
    EXPECT_EQ(err.text(), "HTTPS - Client: Error " + timeoutCode + kUnresolvedBox +
                              "HTTPS - Client: " + url +
                              "action.xml: no complete reply within 1500 ms\n");
}

TEST_F(HttpsClientTest, ASecureDownloadListsThroughTheHttpsClient) {
    ScopedEnvironment trust(platform::kExtraCaFileVariable, certificates.caCertificate);
    test::StdoutCapture quiet;
    DescriptionDownload download(base, "action.xml");
    const Listing listed = download.listDescriptions();
    const std::string fetched = download.fetchListed(listed);
    quiet.text();
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ(fetched, test::readFileBytes(kServed + "/master/action-cut.xml"));
}

TEST(HttpsClientFailures, UnreachableHostsAndUnsplittableUrlsArePrintedAndShown) {
    const std::string unreachable = std::string("https://") + test::tlsServerName() + ":" +
                                    std::to_string(test::unusedPort()) + "/master/";
    const std::string refusedCode = std::to_string(test::httpsRefusedCode());
    const Fetched refused = get(unreachable, "action.xml");
    EXPECT_EQ(refused.text, "");
    EXPECT_EQ(refused.out, unreachable + "action.xml\nError " + refusedCode + " has occurred.\n");
    EXPECT_EQ(refused.err.rfind("HTTPS - Client: Error " + refusedCode + kUnresolvedBox, 0), 0u)
        << refused.err;

    const Fetched unsplittable = get("https://example.org", "action.xml");
    EXPECT_EQ(unsplittable.text, "");
    EXPECT_EQ(unsplittable.out, "connection error\nError 0 has occurred.\n");
    EXPECT_EQ(unsplittable.err.rfind("HTTPS - Client: HTTPS - Error opening connection.\n"
                                     "HTTPS - Client: Error 0" +
                                         kUnresolvedBox,
                                     0),
              0u)
        << unsplittable.err;
}

}  // namespace
}  // namespace immersa
