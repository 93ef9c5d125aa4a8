// One download of a description for a load: directly (the base URL's path followed by a suffix),
// or through the server's folder listing (the listed file whose link text contains the name).
// Plain URLs go through the library's HTTP client, "https://" ones through the HTTPS client.
// Facade -> here -> HTTP or HTTPS client; the caller reads the fetched text.
#ifndef IMMERSA_TRANSPORT_DESCRIPTIONDOWNLOAD_H
#define IMMERSA_TRANSPORT_DESCRIPTIONDOWNLOAD_H

#include "HttpClient.h"
#include "HttpDeadlines.h"
#include "HttpsClient.h"

#include <memory>
#include <string>
#include <vector>

namespace immersa {

// One link of a folder listing.
struct ListingEntry {
    std::string target;  // what the link points to, as it is requested ("action.xml")
    std::string text;    // the text shown for it, which the name is looked for in

    bool operator==(const ListingEntry& other) const {
        return target == other.target && text == other.text;
    }
};

using Listing = std::vector<ListingEntry>;

class DescriptionDownload {
  public:
    // name is cut before its first ".xml". A URL is secure when it starts with "https://" (in
    // any letter case).
    DescriptionDownload(const std::string& url, const std::string& name,
                        const HttpDeadlines& deadlines = {});

    // The folder listing at url, in page order. Empty when the server cannot be reached (its
    // texts are printed) or the page links no ".xml" file.
    Listing listDescriptions();
    // The text of the first listed file whose link text contains the name (the base path itself
    // when none does); the last one fetched when list is empty.
    std::string fetchListed(Listing list);
    // The text at url's path followed by suffix; empty after a failure. A failed request is
    // reported as one line on standard error.
    std::string fetch(const std::string& suffix);

    // The links of a listing page. A page ends where an entry is incomplete; a link whose target
    // could not be sent as it is (a space, a control byte or DEL in it) is skipped.
    static Listing cutListing(const std::string& page);

  private:
    // The page at url followed by suffix, over either protocol.
    std::string fetchPage(const std::string& suffix);

    std::unique_ptr<HttpClient> client;
    Listing entries;
    std::string document;
    std::string url;
    std::string name;
    bool secure;
    HttpDeadlines deadlines;
};

// The description a load asks for: with listMode the listed file whose link text contains the
// download's name, otherwise the base path followed by name as given. Empty after a failure.
std::string fetchDescription(DescriptionDownload& download, bool listMode, const std::string& name);

}  // namespace immersa

#endif
