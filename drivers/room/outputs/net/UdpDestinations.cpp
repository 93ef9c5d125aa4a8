// The socket that the UDP outputs of a driver share, opened once.
#include "UdpDestinations.h"

namespace room {

bool SharedUdpSocket::open(std::string& error) {
    if (sender_ == nullptr) {
        sender_ = openUdpSender(error);
    }
    return sender_ != nullptr;
}

}  // namespace room
