// The options of the view's listening socket, one backend per system (posix/, win32/): the
// address is the view's alone, so that a second view on the same port fails to bind instead of
// sharing it, and each client's send buffer is small, so that a stalled client holds a bounded
// backlog and its writes time out soon.
#ifndef ROOM_LISTENSOCKET_H
#define ROOM_LISTENSOCKET_H

#include <cstdint>

namespace room {

// The send buffer of every stream (the accepted sockets take it from the listening one).
constexpr int kStreamSendBufferBytes = 256 * 1024;

// Applied to the listening socket before it binds (the system's socket handle).
void setListenOptions(std::uintptr_t socket);

}  // namespace room

#endif
