// SO_EXCLUSIVEADDRUSE: no other socket may bind the view's address while it listens.
#include "ListenSocket.h"

#include <winsock2.h>

namespace room {

void setListenOptions(std::uintptr_t socket) {
    const SOCKET handle = static_cast<SOCKET>(socket);
    const BOOL yes = TRUE;
    setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof(yes));
    const int bytes = kStreamSendBufferBytes;
    setsockopt(handle, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes), sizeof(bytes));
}

}  // namespace room
