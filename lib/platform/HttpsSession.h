// Platform service: one HTTPS GET, with the TLS, the HTTP framing and the proxy done by the
// system's HTTPS stack (libcurl here).
#ifndef IMMERSA_PLATFORM_HTTPSSESSION_H
#define IMMERSA_PLATFORM_HTTPSSESSION_H

#include <string>

namespace immersa::platform {

// How one GET ended, step by step, so that the caller can report each failure its own way.
struct HttpsResult {
    bool sessionOpened = false;  // the HTTPS stack could be set up
    bool requestOpened = false;  // it accepted the URL
    bool exchanged = false;      // the request went out and a response came back
    long errorCode = 0;          // the stack's error number when something failed
    std::string reason;          // and its explanation
    std::string body;            // the response body, whatever the status
};

// The environment variable naming an extra file of trusted CA certificates (PEM), for private
// servers. The system's trusted certificates stay trusted; verification is never switched off.
extern const char* const kExtraCaFileVariable;

// GETs url with certificate and host-name verification, the given agent name, the proxy of the
// standard proxy variables (https_proxy, no_proxy, ...), at most 10 seconds without progress and
// at most maxBody bytes of body.
HttpsResult httpsGet(const std::string& url, const std::string& agent, std::size_t maxBody);

}  // namespace immersa::platform

#endif
