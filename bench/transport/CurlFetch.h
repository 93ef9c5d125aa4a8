// The floor of a download: a plain libcurl fetch into a string, as a host would write one.
#ifndef IMMERSA_BENCH_TRANSPORT_CURLFETCH_H
#define IMMERSA_BENCH_TRANSPORT_CURLFETCH_H

#include <string>

namespace immersa::bench {

// The body at url, over a fresh connection; empty after a failure.
std::string curlFetch(const std::string& url);

}  // namespace immersa::bench

#endif
