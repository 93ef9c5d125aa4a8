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
        Listing entries;
    };
    const Case cases[] = {
        {"python",
         "<ul>\n<li><a href=\"action-cut.xml\">action-cut.xml</a></li>\n"
         "<li><a href=\"action.xml\">action.xml</a></li>\n<li><a "
         "href=\"notes.txt\">notes.txt</a></li>\n</ul>",
         {{"action-cut.xml", "action-cut.xml"}, {"action.xml", "action.xml"}}},
        {"nginx",
         "<a href=\"../\">../</a>\n<a href=\"action.xml\">action.xml</a>   24-Dec-2026 04:00  "
         "712\n",
         {{"action.xml", "action.xml"}}},
        {"a target with a path",
         "<a href=\"/master/x.xml\">Scene X.xml</a>",
         {{"/master/x.xml", "Scene X.xml"}}},
        {"no .xml", "<a href=\"notes.txt\">notes.txt</a>", {}},
        {"no quote before the first .xml", "action.xml is here", {}},
        {"a target without a text after it", "<a href=\"a.xml\">a</a>", {}},
        {"the second entry is incomplete",
         "<a href=\"a.xml\">a.xml</a> then b.xml",
         {{"a.xml", "a.xml"}}},
        // a target that would end the request line early, or put a space or DEL into it
        {"a target with a line end, then a good one",
         "<a href=\"x HTTP/1.1\r\nHost: evil\r\n\r\nGET /y.xml\">x.xml</a>"
         "<a href=\"good.xml\">good.xml</a>",
         {{"good.xml", "good.xml"}}},
        {"targets with a space, a tab, a control byte and DEL",
         "<a href=\"my scene.xml\">my scene.xml</a><a href=\"a\tb.xml\">ab.xml</a>"
         "<a href=\"a\x01.xml\">a.xml</a><a href=\"a\x7f.xml\">a.xml</a>",
         {}},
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
            const Listing listed = download.listDescriptions();
            // both servers sort by name: action-cut.xml before action.xml; notes.txt is no entry
            EXPECT_EQ(listed,
                      (Listing{{"action-cut.xml", "action-cut.xml"}, {"action.xml", "action.xml"}}))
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
    const Listing listed = download.listDescriptions();
    EXPECT_EQ(listed, (Listing{{"other.xml", "other.xml"}}));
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
    const Listing listed = download.listDescriptions();
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(download.fetchListed(listed), "");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(DescriptionDownloadListing, AnUnreachableServerPrintsTheClientsTextsAndGivesNothing) {
    const std::string url = "http://127.0.0.1:" + std::to_string(test::unusedPort()) + "/master/";
    test::StdoutCapture out;
    DescriptionDownload download(url, "action");
    const Listing listed = download.listDescriptions();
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

std::string okReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(DescriptionDownloadRequests, NoLinkAndNoNameCanAddALineToTheRequest) {
    const std::string page =
        "<a href=\"x HTTP/1.1\r\nHost: evil\r\n\r\nGET /a.xml\">a.xml</a>"
        "<a href=\"a.xml\">a.xml</a>";
    test::ScriptedHttpServer server({
        {{{okReply(page)}}},
        {{{okReply("safe")}}},
        {{{okReply("lost")}}},
    });
    test::StdoutCapture port;
    test::StderrCapture err;
    std::string listed;
    std::string named;
    {
        DescriptionDownload download(server.origin() + "/master/", "a");
        listed = fetchDescription(download, true, "a");
    }
    {
        DescriptionDownload download(server.origin() + "/master/", "a.xml");
        named = download.fetch("a.xml HTTP/1.1\r\nHost: evil\r\n\r\nGET /b.xml");
    }
    port.text();
    EXPECT_EQ(listed, "safe");
    EXPECT_EQ(named, "");
    EXPECT_EQ(err.text(), "HTTP - Client: " + server.origin() +
                              "/master/a.xml HTTP/1.1??Host: evil????GET /b.xml: the request path "
                              "holds a space or a control byte and is not sent\n");
    // (the last connection, closed without a request, may not be logged yet)
    const Strings requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /master/a.xml HTTP/1.1");
    for (const std::string& request : requests) {
        EXPECT_EQ(request.find("evil"), std::string::npos) << request;
    }
}

TEST(DescriptionDownloadRequests, TheSchemeCountsOnlyAtTheStartInAnyLetterCase) {
    test::ScriptedHttpServer server({{{{okReply("ok")}}}});
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
    test::StdoutCapture out;
    test::StderrCapture err;
    DescriptionDownload hidden("abc://x" + hostAndPort + "/master/http://", "a.xml");
    const std::string hiddenText = hidden.fetch("a.xml");
    DescriptionDownload upperCase("HTTP://" + hostAndPort + "/master/", "a.xml");
    const std::string upperCaseText = upperCase.fetch("a.xml");
    out.text();
    EXPECT_EQ(hiddenText, "");
    EXPECT_EQ(upperCaseText, "ok");
    EXPECT_NE(err.text().find("does not start with http:// or https://"), std::string::npos);
    EXPECT_EQ(server.requests().size(), 1u);
}

// A fetch from a server that sends reply, within short deadlines; what it printed on standard
// error.
std::string failureLine(const test::ScriptedReply& reply, const HttpDeadlines& deadlines,
                        std::string& origin) {
    test::ScriptedHttpServer server({reply});
    origin = server.origin();
    test::StdoutCapture port;
    test::StderrCapture err;
    DescriptionDownload download(origin + "/master/", "scene.xml", deadlines);
    download.fetch("scene.xml");
    port.text();
    return err.text();
}

TEST(DescriptionDownloadFailures, AFailedRequestSaysWhyInOneLineOnStandardError) {
    const HttpDeadlines shortBounds{2000, 300, 600};
    test::ScriptedReply dribbledHead;
    test::ScriptedReply dribbledBody{{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"}}};
    for (int i = 0; i < 40; ++i) {
        dribbledHead.parts.push_back({std::string(1, "HTTP/1.1 200 OK\r\n"[i % 17]), 50});
        dribbledBody.parts.push_back({"x", 50});
    }
    struct Case {
        const char* name;
        test::ScriptedReply reply;
        std::string reason;  // empty: nothing is printed
    };
    const Case cases[] = {
        {"success", {{{okReply("ok")}}}, ""},
        {"an error status",
         {{{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}}},
         "the server answered 404 Not Found"},
        {"not HTTP",
         {{{"XXXXXXXXX200 nonsense\r\nContent-Length: 11\r\n\r\n<sedl:SEM/>"}}},
         "The server's reply does not start with an HTTP/1.x status line: "
         "\"XXXXXXXXX200 nonsense\""},
        {"closed early",
         {{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten.."}}},
         "The server's Content-Length (100) is larger than the reply (10 bytes)"},
        {"a head sent a byte at a time", dribbledHead, "no complete reply within 600 ms"},
        {"a body sent a byte at a time", dribbledBody, "no complete reply within 600 ms"},
        {"a server that stops sending",
         {{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nstuck"}}, false},
         "no data for 300 ms"},
    };
    for (const Case& c : cases) {
        std::string origin;
        const std::string printed = failureLine(c.reply, shortBounds, origin);
        EXPECT_EQ(printed, c.reason.empty() ? ""
                                            : "HTTP - Client: " + origin +
                                                  "/master/scene.xml: " + c.reason + "\n")
            << c.name;
    }
}

TEST(DescriptionDownloadFailures, AHostThatNeverAnswersIsGivenUpAfterTheConnectDeadline) {
    test::SilentListener silent;
    const std::string url = silent.origin() + "/master/";
    test::StdoutCapture out;
    test::StderrCapture err;
    DescriptionDownload download(url, "scene.xml", HttpDeadlines{300, 300, 600});
    const std::string fetched = download.fetch("scene.xml");
    const std::string printed = out.text();
    EXPECT_EQ(fetched, "");
    EXPECT_EQ(printed, std::to_string(silent.port()) +
                           "\nhost: 127.0.0.1 url: /master/\n"
                           "Error at connecting to host: 127.0.0.1\n");
    EXPECT_EQ(err.text(), "HTTP - Client: " + url + "scene.xml: no connection within 300 ms\n");
}

}  // namespace
}  // namespace immersa
