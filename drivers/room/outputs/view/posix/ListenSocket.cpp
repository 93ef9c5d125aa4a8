// SO_REUSEADDR lets a restarted view bind while old connections linger in TIME_WAIT; no
// SO_REUSEPORT (which cpp-httplib sets by default), which would let two views share the port.
#include "ListenSocket.h"

#include <sys/socket.h>

namespace room {

void setListenOptions(std::uintptr_t socket) {
    const int fd = static_cast<int>(socket);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    const int bytes = kStreamSendBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes));
}

}  // namespace room
