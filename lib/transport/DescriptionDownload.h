// One download of a description for a load: directly (the base URL's path followed by a suffix),
// or through the server's folder listing (the listed file whose link text contains the name).
// Plain URLs go through the library's HTTP client, "https://" ones through the HTTPS client.
// Facade -> here -> HTTP or HTTPS client; the caller reads the fetched text.
#ifndef IMMERSA_TRANSPORT_DESCRIPTIONDOWNLOAD_H
#define IMMERSA_TRANSPORT_DESCRIPTIONDOWNLOAD_H

#include "HttpClient.h"
#include "HttpsClient.h"

#include <memory>
#include <string>
#include <vector>

namespace immersa {

class DescriptionDownload {
  public:
    // name is cut before its first ".xml".
    DescriptionDownload(const std::string& url, const std::string& name);

    // The folder listing at url as pairs of link target and link text, in page order. Empty when
    // the server cannot be reached (its texts are printed) or the page links no ".xml" file.
    std::vector<std::string> listDescriptions();
    // The text of the first listed file whose link text contains the name (the base path itself
    // when none does); the last one fetched when list is empty.
    std::string fetchListed(std::vector<std::string> list);
    // The text at url's path followed by suffix; empty after a failure.
    std::string fetch(const std::string& suffix);

    // The pairs of link target and link text of a listing page. A page ends where an entry is
    // incomplete.
    static std::vector<std::string> cutListing(const std::string& page);

  private:
    // The page at url itself, over either protocol.
    std::string fetchPage(const std::string& suffix);

    std::unique_ptr<HttpClient> client;
    std::vector<std::string> entries;
    std::string document;
    std::string url;
    std::string name;
    bool secure;
};

// The description a load asks for: with listMode the listed file whose link text contains the
// download's name, otherwise the base path followed by name as given. Empty after a failure.
std::string fetchDescription(DescriptionDownload& download, bool listMode, const std::string& name);

}  // namespace immersa

#endif
