// Terminal checks through the POSIX descriptors: isatty, and poll for a closed output.
#include "platform/Terminal.h"

#include <poll.h>
#include <unistd.h>

namespace immersa::tool {

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

bool standardOutputClosed() {
    // poll reports these without being asked; a pipe without reader is POLLERR
    pollfd output{STDOUT_FILENO, 0, 0};
    return poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
}

}  // namespace immersa::tool
