// The description download: the listing cut, the pick, direct and list mode, against Python's
// http.server and nginx (their real listing pages) and the scripted server.
#include "transport/DescriptionDownload.h"

#include "support/LocalServers.h"
#include "support/OutputCapture.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

namespace immersa {
namespace {

using Strings = std::vector<std::string>;

const std::string kServed = IMMERSA_TEST_DATA_DIR "/http";

std::string served(const std::string& name) {
    return test::readFileBytes(kServed + "/master/" + name);
}

TEST(ListingCut, LinksBecomePairsOfTargetAndText) {
    struct Case {
        const char* name;
        std::string page;
        Strings entries;
    };
    const Case cases[] = {
        {"python",
         "<ul>\n<li><a href=\"action-cut.xml\">action-cut.xml</a></li>\n"
         "<li><a href=\"action.xml\">action.xml</a></li>\n<li><a "
         "href=\"notes.txt\">notes.txt</a></li>\n</ul>",
         {"action-cut.xml", "action-cut.xml", "action.xml", "action.xml"}},
        {"nginx",
         "<a href=\"../\">../</a>\n<a href=\"action.xml\">action.xml</a>   24-Dec-2026 04:00  "
         "712\n",
         {"action.xml", "action.xml"}},
        {"a target with a path",
         "<a href=\"/master/x.xml\">Scene X.xml</a>",
         {"/master/x.xml", "Scene X.xml"}},
        {"no .xml", "<a href=\"notes.txt\">notes.txt</a>", {}},
        {"no quote before the first .xml", "action.xml is here", {}},
        {"a target without a text after it", "<a href=\"a.xml\">a</a>", {}},
        {"the second entry is incomplete",
         "<a href=\"a.xml\">a.xml</a> then b.xml",
         {"a.xml", "a.xml"}},
        {"no > before the text", "\"a.xml b.xml", {}},
        {"empty page", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescriptionDownload::cutListing(c.page), c.entries) << c.name;
    }
}

TEST(DescriptionDownloadDirect, FetchesThePathFollowedByTheNameAsGiven) {
    test::PythonFolderServer server(kServed);
    test::StdoutCapture port;
    DescriptionDownload download(server.origin() + "/master/", "action.xml");
    port.text();
    EXPECT_EQ(download.fetch("action.xml"), served("action.xml"));
}

// Both real servers' listings lead to the same pick.
TEST(DescriptionDownloadListing, TheFirstListedFileWhoseTextHoldsTheNameIsFetched) {
    test::PythonFolderServer python(kServed);
    test::NginxFolderServer nginx(kServed);
    for (const std::string& origin : {python.origin(), nginx.origin()}) {
        for (const char* name : {"action", "action.xml", "cut"}) {
            test::StdoutCapture port;
            DescriptionDownload download(origin + "/master/", name);
            port.text();
            const Strings listed = download.listDescriptions();
            // both servers sort by name: action-cut.xml before action.xml; notes.txt is no entry
            EXPECT_EQ(listed,
                      (Strings{"action-cut.xml", "action-cut.xml", "action.xml", "action.xml"}))
                << origin;
            EXPECT_EQ(download.fetchListed(listed), served("action-cut.xml"))
                << origin << " " << name;
        }
    }
}

TEST(DescriptionDownloadListing, WithoutAMatchTheBasePathItselfIsFetched) {
    test::ScriptedHttpServer server({
        {{{"HTTP/1.1 200 OK\r\nContent-Length: 35\r\n\r\n<a "
           "href=\"other.xml\">other.xml</a>\r\n"}}},
        {{{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage"}}},
    });
    test::StdoutCapture port;
    DescriptionDownload download(server.origin() + "/master/", "action");
    port.text();
    const Strings listed = download.listDescriptions();
    EXPECT_EQ(listed, (Strings{"other.xml", "other.xml"}));
    EXPECT_EQ(download.fetchListed(listed), "page");
    const Strings requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET /master/ HTTP/1.1");
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /master/ HTTP/1.1");
}

TEST(DescriptionDownloadListing, AListingWithoutXmlGivesNothingAndNoSecondRequest) {
    test::ScriptedHttpServer server(
        {{{{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nno scenes"}}}});
    test::StdoutCapture port;
    DescriptionDownload download(server.origin() + "/master/", "action");
    port.text();
    const Strings listed = download.listDescriptions();
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(download.fetchListed(listed), "");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(DescriptionDownloadListing, AnUnreachableServerPrintsTheClientsTextsAndGivesNothing) {
    const std::string url = "http://127.0.0.1:" + std::to_string(test::unusedPort()) + "/master/";
    test::StdoutCapture out;
    DescriptionDownload download(url, "action");
    const Strings listed = download.listDescriptions();
    const std::string fetched = download.fetch("action.xml");
    const std::string printed = out.text();
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(fetched, "");
    const std::string port = url.substr(17, url.find('/', 17) - 17);
    EXPECT_EQ(printed,
              port + "\n" +
                  "host: 127.0.0.1 url: /master/\nError at connecting to host: 127.0.0.1\n"
                  "host: 127.0.0.1 url: /master/\nError at connecting to host: 127.0.0.1\n");
}

}  // namespace
}  // namespace immersa
