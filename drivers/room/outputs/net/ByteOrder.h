// Numbers written into packets in network byte order (big-endian), as E1.31, Art-Net's fields
// other than the OpCode, and other UDP protocols lay them out.
#ifndef ROOM_BYTEORDER_H
#define ROOM_BYTEORDER_H

#include <cstdint>

namespace room {

inline void put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value & 0xff);
}

inline void put32(std::uint8_t* at, std::uint32_t value) {
    put16(at, static_cast<std::uint16_t>(value >> 16));
    put16(at + 2, static_cast<std::uint16_t>(value & 0xffff));
}

}  // namespace room

#endif
