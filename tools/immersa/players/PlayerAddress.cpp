// Player addresses: the schemes, host and port, the password of VLC's web interface.
#include "players/PlayerAddress.h"

#include "players/kodi/KodiPlayer.h"
#include "players/mpv/MpvPlayer.h"
#include "players/vlc/VlcRemotePlayer.h"
#include "players/vlc/VlcWebPlayer.h"

#include <cctype>

namespace immersa::tool {

namespace {

// host[:port], with an IPv6 address in brackets; port stays as it is when none is written.
std::string readHostAndPort(const std::string& text, std::string& host, int& port) {
    std::string rest = text;
    if (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    std::size_t colon = std::string::npos;
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) {
            return "no closing ] in " + text;
        }
        host = rest.substr(1, close - 1);
        colon = close + 1 < rest.size() && rest[close + 1] == ':' ? close + 1 : std::string::npos;
        if (colon == std::string::npos && close + 1 != rest.size()) {
            return "unexpected text after ] in " + text;
        }
    } else {
        colon = rest.rfind(':');
        host = rest.substr(0, colon);
    }
    if (host.empty()) {
        return "no host in " + text;
    }
    if (colon == std::string::npos) {
        return "";
    }
    const std::string digits = rest.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) == 0 ||
        std::stoi(digits) > 65535) {
        return "no port number in " + text + " (1 to 65535)";
    }
    port = std::stoi(digits);
    return "";
}

}  // namespace

std::string PlayerAddress::shown() const {
    switch (kind) {
        case Kind::Mpv:
            return "mpv at " + socket;
        case Kind::VlcRemote:
            return "VLC's remote control at " + host + ":" + std::to_string(port);
        case Kind::VlcWeb:
            return "VLC's web interface at " + host + ":" + std::to_string(port);
        case Kind::Kodi:
            return "Kodi at " + host + ":" + std::to_string(port);
    }
    return "";
}

std::string readPlayerAddress(const std::string& text, PlayerAddress& address) {
    address = PlayerAddress();
    if (text.rfind("mpv:", 0) == 0) {
        address.socket = text.substr(4);
        return address.socket.empty() ? "no socket path after mpv:" : "";
    }
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) {
        address.socket = text;  // a bare socket path: mpv
        return "";
    }
    std::string scheme = text.substr(0, schemeEnd);
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string rest = text.substr(schemeEnd + 3);
    if (scheme == "vlc") {
        address.kind = PlayerAddress::Kind::VlcRemote;
        address.port = kVlcRemotePort;
    } else if (scheme == "vlc+http") {
        address.kind = PlayerAddress::Kind::VlcWeb;
        address.port = kVlcWebPort;
        const std::size_t at = rest.rfind('@');
        if (at != std::string::npos) {
            const std::string user = rest.substr(0, at);
            const std::size_t colon = user.find(':');
            // VLC's web interface has no user name, only a password: ":PASSWORD@".
            address.password = colon == std::string::npos ? user : user.substr(colon + 1);
            rest.erase(0, at + 1);
        }
    } else if (scheme == "kodi") {
        address.kind = PlayerAddress::Kind::Kodi;
        address.port = kKodiPort;
    } else {
        return "unknown player " + scheme + ":// (mpv:SOCKET, vlc://, vlc+http:// or kodi://)";
    }
    return readHostAndPort(rest, address.host, address.port);
}

std::unique_ptr<Player> connectPlayer(const PlayerAddress& address, int answerTimeoutMs,
                                      std::string& problem) {
    switch (address.kind) {
        case PlayerAddress::Kind::Mpv: {
            std::unique_ptr<MpvClient> client =
                MpvClient::connect(address.socket, answerTimeoutMs, problem);
            return client == nullptr ? nullptr : std::make_unique<MpvPlayer>(std::move(client));
        }
        case PlayerAddress::Kind::VlcRemote:
            return VlcRemotePlayer::connect(address.host, address.port, answerTimeoutMs, problem);
        case PlayerAddress::Kind::VlcWeb:
            return VlcWebPlayer::connect(address.host, address.port, address.password,
                                         answerTimeoutMs, problem);
        case PlayerAddress::Kind::Kodi:
            return KodiPlayer::connect(address.host, address.port, answerTimeoutMs, problem);
    }
    return nullptr;
}

}  // namespace immersa::tool
