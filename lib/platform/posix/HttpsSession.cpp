// HTTPS through libcurl. libcurl is set up once per process and never torn down: its global
// state may be shared with a host that uses libcurl too.
#include "platform/HttpsSession.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

namespace immersa::platform {

const char* const kExtraCaFileVariable = "IMMERSA_CA_FILE";

namespace {

struct Download {
    std::string* body;
    std::size_t limit;
    bool tooLarge = false;
};

// Keeps the last status line: after a redirect or an interim reply, the final one.
std::size_t collectStatusLine(char* data, std::size_t size, std::size_t count, void* context) {
    const std::size_t bytes = size * count;
    std::string line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        *static_cast<std::string*>(context) = line;
    }
    return bytes;
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* context) {
    Download& download = *static_cast<Download*>(context);
    const std::size_t bytes = size * count;
    if (download.body->size() + bytes > download.limit) {
        download.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    download.body->append(data, bytes);
    return bytes;
}

// libcurl gives one code for all its time-outs; the times it took tell them apart. The whole
// GET's time is measured around it, and libcurl's timers may fire a millisecond or so before the
// bound they stand for, so the total bound counts as reached a hundredth early. The idle bound
// cannot have ended a GET shorter than it.
HttpsTimeout whichTimeout(CURL* curl, const HttpsLimits& limits, long long tookMs,
                          long long idleBoundMs) {
    curl_off_t connected = 0;
    curl_easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &connected);  // after the TLS handshake
    const bool totalReached = tookMs >= limits.totalMs - limits.totalMs / 100;
    if (totalReached || (connected != 0 && tookMs < idleBoundMs)) {
        return HttpsTimeout::Total;
    }
    return connected == 0 ? HttpsTimeout::Connect : HttpsTimeout::Idle;
}

bool curlReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

}  // namespace

HttpsResult httpsGet(const std::string& url, const std::string& agent, const HttpsLimits& limits) {
    HttpsResult result;
    CURL* curl = curlReady() ? curl_easy_init() : nullptr;
    if (curl == nullptr) {
        result.errorCode = CURLE_FAILED_INIT;
        result.reason = "libcurl could not be set up";
        return result;
    }
    result.sessionOpened = true;
    char reason[CURL_ERROR_SIZE] = {};
    Download download{&result.body, limits.maxBody};
    const bool accepted = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                          curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
                          curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK;
    if (!accepted) {
        result.errorCode = CURLE_URL_MALFORMAT;
        result.reason = "the URL was not accepted";
        curl_easy_cleanup(curl);
        return result;
    }
    result.requestOpened = true;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* caFile = std::getenv(kExtraCaFileVariable);
        caFile != nullptr && *caFile != '\0') {
        // The file is trusted in addition to the system's folder of CA certificates.
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no signals in a host's threads
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalMs));
    // libcurl's idle bound counts whole seconds of less than 1 byte per second.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    const long idleSeconds = static_cast<long>((limits.idleMs + 999) / 1000);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectStatusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.statusLine);
    const auto started = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(curl);
    const long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (code == CURLE_OK) {
        result.exchanged = true;
    } else {
        result.errorCode = code;
        if (code == CURLE_OPERATION_TIMEDOUT) {
            result.timeout = whichTimeout(curl, limits, tookMs, idleSeconds * 1000LL);
        }
        result.reason = download.tooLarge   ? "the reply is larger than the limit"
                        : reason[0] != '\0' ? reason
                                            : curl_easy_strerror(code);
        result.body.clear();
    }
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace immersa::platform
