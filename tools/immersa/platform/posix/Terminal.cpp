// Terminal checks through the POSIX descriptors.
#include "platform/Terminal.h"

#include <unistd.h>

namespace immersa::tool {

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

}  // namespace immersa::tool
