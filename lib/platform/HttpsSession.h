// Platform service: one HTTPS GET, with the TLS, the HTTP framing and the proxy done by the
// system's HTTPS stack (libcurl here, WinHTTP on Windows).
#ifndef IMMERSA_PLATFORM_HTTPSSESSION_H
#define IMMERSA_PLATFORM_HTTPSSESSION_H

#include <cstddef>
#include <string>

namespace immersa::platform {

// Which bound of HttpsLimits ended a GET.
enum class HttpsTimeout { None, Connect, Idle, Total };

// How one GET ended, step by step, so that the caller can report each failure its own way.
struct HttpsResult {
    bool sessionOpened = false;  // the HTTPS stack could be set up
    bool requestOpened = false;  // it accepted the URL
    bool exchanged = false;      // the request went out and a whole response came back
    HttpsTimeout timeout = HttpsTimeout::None;  // the bound that ended it, if one did
    long errorCode = 0;                         // the stack's error number when something failed
    std::string reason;                         // and its explanation
    long status = 0;         // the response's status code, once a status line came
    std::string statusLine;  // that line, without its line end ("HTTP/1.1 404 Not Found")
    std::string body;        // the response body, whatever the status; empty after a failure
};

// The bounds of one GET.
struct HttpsLimits {
    std::size_t maxBody = 0;  // bytes of body; more fails the GET
    int connectMs = 0;        // to connect (and for the TLS handshake to begin)
    int idleMs = 0;           // with no data at all
    int totalMs = 0;          // for the whole GET, from its start
};

// The environment variable naming an extra file of trusted CA certificates (PEM), for private
// servers. The system's trusted certificates stay trusted; verification is never switched off.
extern const char* const kExtraCaFileVariable;

// GETs url with certificate and host-name verification, the given agent name and the proxy of
// the standard proxy variables (https_proxy, no_proxy, ...), within limits. Returns within
// limits.totalMs (plus the name lookup) whatever the server does. Never throws; every failure is
// in the result.
HttpsResult httpsGet(const std::string& url, const std::string& agent, const HttpsLimits& limits);

}  // namespace immersa::platform

#endif
