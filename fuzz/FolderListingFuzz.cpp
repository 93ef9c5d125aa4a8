// libFuzzer target: any page as a folder listing. Every link found must be a target that can be
// requested as it is and a text, both ending in ".xml" and found in the page in page order; no
// crash, hang or leak.
#include "transport/DescriptionDownload.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(bool invariant) {
    if (!invariant) {
        __builtin_trap();
    }
}

bool endsWithXml(const std::string& text) {
    return text.size() >= 4 && text.compare(text.size() - 4, 4, ".xml") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const immersa::Listing listing = immersa::DescriptionDownload::cutListing(page);
    std::size_t at = 0;
    for (const immersa::ListingEntry& entry : listing) {
        check(endsWithXml(entry.target) && endsWithXml(entry.text));
        check(immersa::isSendableInRequest(entry.target));
        check(entry.target.find('"') == std::string::npos);
        check(entry.text.find('>') == std::string::npos);
        const std::size_t target = page.find("\"" + entry.target, at);
        check(target != std::string::npos);
        const std::size_t text = page.find(">" + entry.text, target + entry.target.size());
        check(text != std::string::npos);
        at = text + entry.text.size();
    }
    return 0;
}
