// The HTTP client against a scripted raw-socket server: the URL split, the exact request bytes,
// and every way a reply can be framed, paused, cut short or broken.
#include "transport/HttpClient.h"

#include "support/LocalServers.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

namespace immersa {
namespace {

using test::ScriptedHttpServer;
using test::ScriptedReply;

TEST(HttpClientUrl, SplitsHostPortAndPath) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
        const char* printed;
    };
    const Case cases[] = {
        {"http://example.org/master/", "example.org", 80, "/master/", ""},
        {"http://example.org:81/master/", "example.org", 81, "/master/", "81\n"},
        {"http://127.0.0.1:8080/", "127.0.0.1", 8080, "/", "8080\n"},
        {"https://example.org/a/b", "example.org", 80, "/a/b", ""},
        {"HTTP://example.org/a", "example.org", 80, "/a", ""},
    };
    for (const Case& c : cases) {
        test::StdoutCapture out;
        const HttpClient client(c.url);
        EXPECT_EQ(out.text(), c.printed) << c.url;
        EXPECT_EQ(client.host(), c.host) << c.url;
        EXPECT_EQ(client.port(), c.port) << c.url;
        EXPECT_EQ(client.path(), c.path) << c.url;
        EXPECT_EQ(client.errorText(), "NO ERROR") << c.url;
        EXPECT_EQ(client.infoText(), std::string("host: ") + c.host + " url: " + c.path) << c.url;
    }
}

TEST(HttpClientUrl, AUrlThatCannotBeSplitNeverConnectsAndSaysWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"ftp://example.org/a", "does not start with http:// or https://"},
        {"example.org/a", "does not start with http:// or https://"},
        {"abc://x127.0.0.1:18100/master/http://", "does not start with http:// or https://"},
        {"http://exa mple.org/a", "its host holds a space or a control byte"},
        {"http://example.org\r\nX-Evil/a", "its host holds a space or a control byte"},
        {"http://example.org", "no / after the host"},
        {"http:///path", "names no host"},
        {"http://example.org:0/a", "is not a number from 1 to 65535"},
        {"http://example.org:65536/a", "is not a number from 1 to 65535"},
        {"http://example.org:80x/a", "is not a number from 1 to 65535"},
        {"http://example.org:/a", "is not a number from 1 to 65535"},
    };
    for (const auto& [url, reason] : cases) {
        test::StdoutCapture port;
        HttpClient client(url);
        port.text();
        EXPECT_FALSE(client.connectToHost()) << url;
        EXPECT_FALSE(client.isConnected()) << url;
        EXPECT_NE(client.errorText().find(reason), std::string::npos)
            << url << ": " << client.errorText();
        EXPECT_EQ(client.request("x"), "") << url;
    }
}

TEST(HttpClientRequest, TheRequestTextIsFixedByteForByte) {
    ScriptedHttpServer server({{{{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"}}}});
    test::StdoutCapture port;
    HttpClient client(server.origin() + "/master/");
    EXPECT_EQ(port.text(), std::to_string(server.port()) + "\n");
    ASSERT_TRUE(client.connectToHost()) << client.errorText();
    EXPECT_EQ(client.infoText(), "Connected to host: 127.0.0.1");
    EXPECT_EQ(client.request("action.xml"), "hello");
    client.disconnect();
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0],
              "GET /master/action.xml HTTP/1.1\r\n"
              "Host: 127.0.0.1\r\n"  // the host alone, without the port
              "User-Agent: Immersa Lib - QRV\r\n"
              "Accept: text/plain\r\n"
              "Keep-Alive: 115\r\n"
              "Connection: keep-alive\r\n"
              "\r\n");
    EXPECT_EQ(HttpClient::buildRequest("POST", "/", "h"), "");
    for (const char* unsendable : {" ", "\r", "\n", "\t", "\x01", "\x7f"}) {
        EXPECT_EQ(HttpClient::buildRequest("GET", std::string("/a") + unsendable + "b", "h"), "")
            << static_cast<int>(unsendable[0]);
        EXPECT_EQ(HttpClient::buildRequest("GET", "/", std::string("h") + unsendable), "");
    }
    EXPECT_NE(HttpClient::buildRequest("GET", "/caf\xc3\xa9.xml", "h"), "");  // UTF-8 is sent
}

// One request to a scripted server that sends reply; returns the result and the client's texts.
struct Exchange {
    std::string result;
    std::string error;
    std::string info;
};

Exchange exchange(const ScriptedReply& reply, const HttpDeadlines& deadlines = {}) {
    ScriptedHttpServer server({reply});
    test::StdoutCapture quiet;
    HttpClient client(server.origin() + "/", deadlines);
    Exchange done;
    if (!client.connectToHost()) {
        done.error = client.errorText();
        return done;
    }
    done.result = client.request("scene.xml");
    done.error = client.errorText();
    done.info = client.infoText();
    return done;
}

TEST(HttpClientReply, CompleteRepliesYieldTheirBodyHoweverTheyAreFramed) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::string body;
    };
    const std::string body = "<sedl:SEM/>";
    const Case cases[] = {
        {"content length, then close",
         {{{"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n" + body}}},
         body},
        {"content length, connection kept open",
         {{{"HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: keep-alive\r\n\r\n" + body}},
          false},
         body},
        {"header names in any case",
         {{{"HTTP/1.1 200 OK\r\ncontent-length:11\r\n\r\n" + body}}},
         body},
        {"a pause of 200 ms inside the body",
         {{{"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n<sedl:"}, {"SEM/>", 200}}},
         body},
        {"the head in pieces",
         {{{"HTTP/1.1 20"}, {"0 OK\r\nContent-Le", 50}, {"ngth: 11\r\n\r", 50}, {"\n" + body, 50}}},
         body},
        {"chunked, kept open",
         {{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n<sed\r\n"},
           {"7;note=x\r\nl:SEM/>\r\n0\r\nX-Trailer: 1\r\n\r\n", 100}},
          false},
         body},
        {"no length: up to the close", {{{"HTTP/1.1 200 OK\r\n\r\n" + body}}}, body},
        {"an empty body", {{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}, false}, ""},
    };
    for (const Case& c : cases) {
        const Exchange done = exchange(c.reply);
        EXPECT_EQ(done.result, c.body) << c.name;
        EXPECT_EQ(done.info, "All data was read from socket.") << c.name << ": " << done.error;
    }
}

TEST(HttpClientReply, AnErrorStatusYieldsTheWholeReply) {
    const std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
    const Exchange done = exchange({{{reply}}, false});
    EXPECT_EQ(done.result, reply);
    EXPECT_EQ(done.error, "ERROR: Server returned error.");
}

TEST(HttpClientReply, IncompleteOrMalformedRepliesYieldNothingAndSayWhy) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        const char* error;
    };
    const Case cases[] = {
        {"closed before the length was sent",
         {{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten.."}}},
         "Content-Length (100) is larger than the reply (10 bytes)"},
        {"shorter than a status line", {{{"HTTP/1.1"}}}, "too short to be HTTP (8 bytes)"},
        {"nothing at all", {{}}, "too short to be HTTP (0 bytes)"},
        {"negative length",
         {{{"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello"}}},
         "is not a length"},
        {"length not a number",
         {{{"HTTP/1.1 200 OK\r\nContent-Length: five\r\n\r\nhello"}}},
         "is not a length"},
        {"chunk size that does not parse",
         {{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n"}}},
         "chunked reply does not parse"},
        {"closed in the middle of the chunks",
         {{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel"}}},
         "in the middle of a chunked reply"},
    };
    for (const Case& c : cases) {
        const Exchange done = exchange(c.reply);
        EXPECT_EQ(done.result, "") << c.name;
        EXPECT_NE(done.error.find(c.error), std::string::npos) << c.name << ": " << done.error;
    }
}

TEST(HttpClientReply, InterimRepliesAreSkippedAndASwitchOfProtocolFails) {
    const std::string body = "<sedl:SEM/>";
    const std::string final = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n" + body;
    const std::string hints = "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n";
    const Exchange hinted = exchange({{{hints}, {hints, 50}, {final, 50}}, false});
    EXPECT_EQ(hinted.result, body);
    EXPECT_EQ(hinted.info, "All data was read from socket.") << hinted.error;
    const Exchange continued =
        exchange({{{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 11"},
                   {"\r\n\r\n" + body, 50}},
                  false});
    EXPECT_EQ(continued.result, body);

    const Exchange switched =
        exchange({{{"HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n"}}, false});
    EXPECT_EQ(switched.result, "");
    EXPECT_EQ(switched.error,
              "The server switched to another protocol (101 Switching Protocols), which no "
              "request of this client asks for");
}

TEST(HttpClientReply, AServerThatStopsSendingEndsTheRequestAfterTheTimeout) {
    const Exchange done =
        exchange({{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nstuck"}}, false},
                 HttpDeadlines{1000, 300, 5000});
    EXPECT_EQ(done.result, "");
    EXPECT_EQ(done.error, "Error at reading data from socket ... no data for 300 ms");
}

TEST(HttpClientConnect, NoServerOrNoSuchHostFailsWithTheHostInTheErrorText) {
    const std::pair<std::string, const char*> cases[] = {
        {"http://127.0.0.1:" + std::to_string(test::unusedPort()) + "/",
         "the connection was refused"},
        {"http://no-such-host.invalid/", "the host name no-such-host.invalid does not resolve"},
    };
    for (const auto& [url, reason] : cases) {
        test::StdoutCapture port;
        HttpClient client(url);
        port.text();
        EXPECT_FALSE(client.connectToHost()) << url;
        EXPECT_EQ(client.errorText(), "Error at connecting to host: " + client.host()) << url;
        EXPECT_EQ(client.failureReason(), reason);
        EXPECT_FALSE(client.isConnected());
    }
}

}  // namespace
}  // namespace immersa
