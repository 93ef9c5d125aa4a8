// Which player `immersa follow` follows, written like a URL: mpv:SOCKET (a bare socket path means
// mpv too), vlc://HOST:PORT (VLC's remote control), vlc+http://:PASSWORD@HOST:PORT (VLC's web
// interface), kodi://HOST:PORT (Kodi's JSON-RPC); and the connection to it.
#ifndef IMMERSA_TOOLS_PLAYERADDRESS_H
#define IMMERSA_TOOLS_PLAYERADDRESS_H

#include "players/Player.h"

#include <memory>
#include <string>

namespace immersa::tool {

struct PlayerAddress {
    enum class Kind { Mpv, VlcRemote, VlcWeb, Kodi };
    Kind kind = Kind::Mpv;
    std::string socket;  // mpv
    std::string host;    // the others
    int port = 0;
    std::string password;  // VLC's web interface

    // "mpv at PATH", "VLC at 127.0.0.1:4212", for messages.
    std::string shown() const;
};

// The default ports: VLC's remote control (as its documentation suggests), its web interface,
// Kodi's JSON-RPC.
constexpr int kVlcRemotePort = 4212;
constexpr int kVlcWebPort = 8080;
constexpr int kKodiPort = 9090;

// Reads text into address. Returns what is wrong ("unknown player scheme ftp://", "no port in
// ..."), or an empty text.
std::string readPlayerAddress(const std::string& text, PlayerAddress& address);

// Connects to the player and checks that it answers in its protocol within answerTimeoutMs. Null,
// with problem set, when nothing listens there, what listens is not the player named, or it
// refuses the password.
std::unique_ptr<Player> connectPlayer(const PlayerAddress& address, int answerTimeoutMs,
                                      std::string& problem);

}  // namespace immersa::tool

#endif
