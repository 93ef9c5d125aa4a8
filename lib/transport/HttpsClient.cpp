// HTTPS client: splits the URL, prints what it fetches and reports failures.
#include "HttpsClient.h"

#include "HttpClient.h"

#include "platform/ConsoleLine.h"
#include "platform/HttpsSession.h"
#include "platform/MessageBox.h"

#include <cstdio>

namespace immersa {

namespace {

const char* const kCaption = "HTTPS - Client";
const char* const kAgent = "ImmersaLib HTTPS - Client 1.1";

using platform::printLine;

// The last step of every failure that left the request without a response.
void reportUnresolved(long code, const std::string& reason) {
    std::printf("Error %ld has occurred.\n", code);
    std::fflush(stdout);
    platform::showMessageBox(kCaption,
                             "Error " + std::to_string(code) +
                                 " has occured and can't be resolved. No SEM will be loaded!");
    if (!reason.empty()) {
        std::fprintf(stderr, "%s: %s\n", kCaption, reason.c_str());  // what the number means
    }
}

// What a time-out that ended a GET means, in the words of the HTTP client's reasons.
std::string timeoutReason(platform::HttpsTimeout timeout, const HttpDeadlines& deadlines) {
    switch (timeout) {
        case platform::HttpsTimeout::Connect:
            return "no connection within " + durationText(deadlines.connectMs);
        case platform::HttpsTimeout::Idle:
            return "no data for " + durationText(deadlines.idleMs);
        default:
            return "no complete reply within " + durationText(deadlines.replyMs);
    }
}

// "404 Not Found" from "HTTP/1.1 404 Not Found"; the number alone when no line came.
std::string statusText(const platform::HttpsResult& result) {
    const std::size_t space = result.statusLine.find(' ');
    return space == std::string::npos ? std::to_string(result.status)
                                      : result.statusLine.substr(space + 1);
}

}  // namespace

std::string HttpsClient::get(const std::string& url, const std::string& suffix,
                             const HttpDeadlines& deadlines) {
    // "https://host[:port]/path": the port, when named, is kept with the host.
    const std::size_t scheme = startsWithScheme(url, "https://") ? 8 : std::string::npos;
    const std::size_t slash =
        scheme == std::string::npos ? std::string::npos : url.find('/', scheme);
    if (slash == std::string::npos || slash == scheme) {
        printLine("connection error");
        platform::showMessageBox(kCaption, "HTTPS - Error opening connection.");
        reportUnresolved(0,
                         "cannot split the URL \"" + url + "\" into https://, a host and a path");
        return "";
    }
    const std::string host = url.substr(scheme, slash - scheme);
    const std::string fullUrl = "https://" + host + url.substr(slash) + suffix;

    const platform::HttpsLimits limits{kMaxReplyBytes, deadlines.connectMs, deadlines.idleMs,
                                       deadlines.replyMs};
    platform::HttpsResult result = platform::httpsGet(fullUrl, kAgent, limits);
    if (!result.sessionOpened) {
        printLine("session error");
        platform::showMessageBox(kCaption, "HTTPS - Error opening session.");
        return "";
    }
    printLine(fullUrl);
    if (!result.requestOpened) {
        printLine("request open error");
        platform::showMessageBox(kCaption, "HTTPS - Error sending request.");
        reportUnresolved(result.errorCode, fullUrl + ": " + result.reason);
        return "";
    }
    if (!result.exchanged) {
        const std::string reason = result.timeout == platform::HttpsTimeout::None
                                       ? result.reason
                                       : timeoutReason(result.timeout, deadlines);
        reportUnresolved(result.errorCode, fullUrl + ": " + reason);
        return "";
    }
    if (result.status < 200 || result.status > 299) {
        // An error page is no description, whatever its body holds.
        std::fprintf(stderr, "%s: %s: the server answered %s\n", kCaption, fullUrl.c_str(),
                     statusText(result).c_str());
        std::fflush(stderr);
        return "";
    }
    return std::move(result.body);
}

}  // namespace immersa
