// Description download: the listing cut, the pick and the fetch.
#include "DescriptionDownload.h"

#include "platform/ConsoleLine.h"

#include <cstdio>

namespace immersa {

namespace {

using platform::printLine;

// The one line on standard error that says why a request for url + suffix failed. A line end or
// other control byte in the host's texts would break the line: it is shown as "?".
void reportFailure(const std::string& url, const std::string& suffix, const std::string& reason) {
    std::string line = "HTTP - Client: " + url + suffix + ": " + reason;
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

DescriptionDownload::DescriptionDownload(const std::string& url, const std::string& name,
                                         const HttpDeadlines& deadlines)
    : url(url),
      name(name.substr(0, name.find(".xml"))),
      secure(startsWithScheme(url, "https://")),
      deadlines(deadlines) {
    if (!secure) {
        client = std::make_unique<HttpClient>(url, deadlines);
    }
}

Listing DescriptionDownload::cutListing(const std::string& page) {
    Listing cut;
    std::size_t at = 0;  // where the rest of the page starts
    while (true) {
        // link target: from the quote before ".xml" up to its "l"
        const std::size_t target = page.find(".xml", at);
        if (target == std::string::npos) {
            break;
        }
        const std::size_t quote = page.rfind('"', target);
        if (quote == std::string::npos || quote < at) {
            break;
        }
        at = target + 3;
        // link text: from the ">" before the next ".xml" up to its "l"
        const std::size_t text = page.find(".xml", at);
        if (text == std::string::npos) {
            break;
        }
        const std::size_t bracket = page.rfind('>', text);
        if (bracket == std::string::npos || bracket < at) {
            break;
        }
        ListingEntry entry{page.substr(quote + 1, target + 3 - quote),
                           page.substr(bracket + 1, text + 3 - bracket)};
        if (isSendableInRequest(entry.target)) {
            cut.push_back(std::move(entry));
        }
        at = text + 3;
    }
    return cut;
}

std::string DescriptionDownload::fetchPage(const std::string& suffix) {
    if (secure) {
        HttpsClient https;
        return https.get(url, suffix, deadlines);
    }
    if (!client->connectToHost()) {
        printLine(client->infoText());
        printLine(client->errorText());
        reportFailure(url, suffix, client->failureReason());
        return "";
    }
    std::string page = client->request(suffix);
    if (!client->failureReason().empty()) {
        reportFailure(url, suffix, client->failureReason());
    }
    return page;
}

Listing DescriptionDownload::listDescriptions() {
    const std::string page = fetchPage("");
    if (!secure) {
        client->disconnect();
    }
    if (!page.empty()) {
        entries = cutListing(page);
    }
    return entries;
}

std::string DescriptionDownload::fetchListed(Listing list) {
    if (list.empty()) {
        return document;
    }
    std::string chosen;
    for (const ListingEntry& entry : list) {
        if (entry.text.find(name) != std::string::npos) {
            chosen = entry.target;
            break;
        }
    }
    document = fetch(chosen);
    return document;
}

std::string DescriptionDownload::fetch(const std::string& suffix) {
    return fetchPage(suffix);
}

std::string fetchDescription(DescriptionDownload& download, bool listMode,
                             const std::string& name) {
    if (!listMode) {
        return download.fetch(name);
    }
    // An empty listing fails the load without a second request.
    const Listing listed = download.listDescriptions();
    return listed.empty() ? std::string() : download.fetchListed(listed);
}

}  // namespace immersa
