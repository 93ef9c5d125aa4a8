// Builds small SEM documents for tests, with the namespace declarations a real document carries.
#ifndef IMMERSA_TESTS_SUPPORT_SEMTEXT_H
#define IMMERSA_TESTS_SUPPORT_SEMTEXT_H

#include <string>

namespace immersa::test {

// A whole document: the sedl:SEM root with rootAttributes (for example si:timeScale="100") around
// body.
inline std::string semDocument(const std::string& rootAttributes, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<sedl:SEM xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
           "    xmlns:sedl=\"urn:mpeg:mpeg-v:2010:01-SEDL-NS\"\n"
           "    xmlns:sev=\"urn:mpeg:mpeg-v:2010:01-SEV-NS\"\n"
           "    xmlns:si=\"urn:mpeg:mpeg21:2003:01-DIA-XSI-NS\" " +
           rootAttributes + ">\n" + body + "\n</sedl:SEM>\n";
}

}  // namespace immersa::test

#endif
