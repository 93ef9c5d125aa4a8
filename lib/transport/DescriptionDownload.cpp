// Description download: the listing cut, the pick and the fetch.
#include "DescriptionDownload.h"

#include <cstdio>

namespace immersa {

namespace {

void printLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

DescriptionDownload::DescriptionDownload(const std::string& url, const std::string& name)
    : url(url),
      name(name.substr(0, name.find(".xml"))),
      secure(url.find("https://") != std::string::npos) {
    if (!secure) {
        client = std::make_unique<HttpClient>(url);
    }
}

std::vector<std::string> DescriptionDownload::cutListing(const std::string& page) {
    std::vector<std::string> cut;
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
        cut.push_back(page.substr(quote + 1, target + 3 - quote));
        cut.push_back(page.substr(bracket + 1, text + 3 - bracket));
        at = text + 3;
    }
    return cut;
}

std::string DescriptionDownload::fetchPage(const std::string& suffix) {
    if (secure) {
        HttpsClient https;
        return https.get(url, suffix);
    }
    if (!client->connectToHost()) {
        printLine(client->infoText());
        printLine(client->errorText());
        return "";
    }
    return client->request(suffix);
}

std::vector<std::string> DescriptionDownload::listDescriptions() {
    const std::string page = fetchPage("");
    if (!secure) {
        client->disconnect();
    }
    if (!page.empty()) {
        entries = cutListing(page);
    }
    return entries;
}

std::string DescriptionDownload::fetchListed(std::vector<std::string> list) {
    if (list.empty()) {
        return document;
    }
    std::string chosen;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        if (list[i + 1].find(name) != std::string::npos) {
            chosen = list[i];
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
    const std::vector<std::string> listed = download.listDescriptions();
    return listed.empty() ? std::string() : download.fetchListed(listed);
}

}  // namespace immersa
