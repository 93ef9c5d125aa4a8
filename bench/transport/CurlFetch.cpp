// libcurl's easy interface with its defaults, the body appended as it comes.
#include "CurlFetch.h"

#include <curl/curl.h>

namespace immersa::bench {

namespace {

std::size_t appendTo(char* data, std::size_t size, std::size_t count, void* text) {
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

}  // namespace

std::string curlFetch(const std::string& url) {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::string text;
    CURL* curl = ready ? curl_easy_init() : nullptr;
    if (curl == nullptr) {
        return text;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &text);
    if (curl_easy_perform(curl) != CURLE_OK) {
        text.clear();
    }
    curl_easy_cleanup(curl);
    return text;
}

}  // namespace immersa::bench
