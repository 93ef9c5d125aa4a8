// How long one HTTP or HTTPS request may take, step by step, and how those bounds are named in
// the reasons a failed request gives.
#ifndef IMMERSA_TRANSPORT_HTTPDEADLINES_H
#define IMMERSA_TRANSPORT_HTTPDEADLINES_H

#include <string>

namespace immersa {

// The defaults hold for every load; tests shorten them to see the bounds work.
struct HttpDeadlines {
    int connectMs = 10000;  // for each address of the host to accept the connection
    int idleMs = 10000;     // without any data from the server
    int replyMs = 30000;    // for the whole reply, from the request on
};

// "30 s" for whole seconds, "400 ms" otherwise.
std::string durationText(int milliseconds);

}  // namespace immersa

#endif
