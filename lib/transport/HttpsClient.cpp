// HTTPS client: splits the URL, prints what it fetches and reports failures.
#include "HttpsClient.h"

#include "HttpClient.h"

#include "platform/HttpsSession.h"
#include "platform/MessageBox.h"

#include <cstdio>

namespace immersa {

namespace {

const char* const kCaption = "HTTPS - Client";
const char* const kAgent = "ImmersaLib HTTPS - Client 1.1";

void printLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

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

}  // namespace

std::string HttpsClient::get(const std::string& url, const std::string& suffix) {
    // "https://host[:port]/path": the port, when named, is kept with the host.
    const std::size_t scheme = url.rfind("https://", 0) == 0 ? 8 : std::string::npos;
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

    platform::HttpsResult result = platform::httpsGet(fullUrl, kAgent, kMaxReplyBytes);
    if (!result.sessionOpened) {
        printLine("session error");
        platform::showMessageBox(kCaption, "HTTPS - Error opening session.");
        return "";
    }
    printLine(fullUrl);
    if (!result.requestOpened) {
        printLine("request open error");
        platform::showMessageBox(kCaption, "HTTPS - Error sending request.");
        reportUnresolved(result.errorCode, result.reason);
        return "";
    }
    if (!result.exchanged) {
        reportUnresolved(result.errorCode, result.reason);
        return "";
    }
    return std::move(result.body);
}

}  // namespace immersa
