// Terminal checks through the C runtime's descriptors on Windows.
#include "platform/Terminal.h"

#include <io.h>

namespace immersa::tool {

bool standardOutputIsTerminal() {
    return _isatty(1) != 0;
}

bool standardOutputClosed() {
    return false;
}

}  // namespace immersa::tool
