// The HTTPS client: one GET through the platform's HTTPS stack, which does the TLS (with
// certificate and host-name checks always on), the framing and the proxy. Failures are shown to the
// user as printed lines and message boxes (captioned "HTTPS - Client").
#ifndef IMMERSA_TRANSPORT_HTTPSCLIENT_H
#define IMMERSA_TRANSPORT_HTTPSCLIENT_H

#include "HttpDeadlines.h"

#include <string>

namespace immersa {

class HttpsClient {
  public:
    // The body of url's path followed by suffix when the status is 2xx; an empty text after a
    // failure, a reply with any other status (its status is printed on standard error) or one
    // that does not end within the deadlines.
    std::string get(const std::string& url, const std::string& suffix,
                    const HttpDeadlines& deadlines = {});
};

}  // namespace immersa

#endif
