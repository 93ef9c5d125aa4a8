// One-time libxml2 initialisation.
#include "LibxmlInit.h"

#include <libxml/parser.h>
#include <libxml/xmlversion.h>

#include <mutex>

namespace immersa {

namespace {

// The libxml2 release the reader is written against (2.6.28).
constexpr int kRequiredLibxmlVersion = 20628;

}  // namespace

void ensureLibxmlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlCheckVersion(kRequiredLibxmlVersion);
    });
}

}  // namespace immersa
