// Rooms on several machines, all on loopback, for the sync tests and the skew benchmark: a real
// mpv followed by `immersa follow --publish` (whose own room is the room plug-in on an E1.31
// patch) and rooms `immersa room play --subscribe`, each room's E1.31 universe captured on a
// loopback socket of its own. The description fades a light up over 25.5 s; twenty fixtures see
// it at leads 5 ms apart, so that every packet tells the media time its room showed to 5 ms.
#ifndef IMMERSA_TESTS_TOOLS_ROOMSYNCRIG_H
#define IMMERSA_TESTS_TOOLS_ROOMSYNCRIG_H

#include "MosquittoBroker.h"
#include "UdpReceiver.h"

#include "support/BackgroundProgram.h"
#include "support/InstallationFolder.h"
#include "support/MpvPlayer.h"
#include "support/TempDirectory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace immersa::test {

using Slots = std::array<std::uint8_t, 512>;

// Every E1.31 datagram a room sends to its own loopback port, with the monotonic time it
// arrived (taken by a thread that does nothing else).
class E131Capture {
  public:
    struct Packet {
        double at = 0.0;
        Slots slots{};
    };

    E131Capture();
    ~E131Capture();
    E131Capture(const E131Capture&) = delete;
    E131Capture& operator=(const E131Capture&) = delete;

    std::uint16_t port() const { return receiver_.port(); }
    std::vector<Packet> since(double from) const;
    // The last packet (at 0 when none came).
    Packet last() const;

  private:
    void run();

    UdpReceiver receiver_;
    mutable std::mutex mutex_;
    std::vector<Packet> packets_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The media time a packet shows: the middle of what the twenty fades allow (NaN when they
// contradict one another or are dark).
double shownTime(const Slots& slots);

// The patch of one room: an E1.31 universe to 127.0.0.1:port with the twenty fixtures.
std::string syncPatch(int port);
// The description: one light fade from 0 to full over 25.5 s.
std::string syncDescription();

// The whole set-up: broker, video, mpv (paused at its start), the follower and the rooms.
class RoomSyncRig {
  public:
    // rooms: how many `room play` processes start at once (more may join later).
    RoomSyncRig(double videoSeconds, int rooms);
    ~RoomSyncRig();

    MpvPlayer& mpv() { return *mpv_; }
    // Starts one more room; its capture is the last of rooms().
    void addRoom();
    // The follower's capture first, then the rooms'.
    const std::vector<std::unique_ptr<E131Capture>>& captures() const { return captures_; }
    // The broker goes away / comes back on the same port.
    void stopBroker() { broker_.stop(); }
    void startBroker() { broker_.start(); }

  private:
    TempDirectory dir_;
    MosquittoBroker broker_;
    InstallationFolder folder_;
    std::string description_;
    std::vector<std::unique_ptr<E131Capture>> captures_;
    std::unique_ptr<MpvPlayer> mpv_;
    std::vector<std::unique_ptr<BackgroundProgram>> rooms_;
    std::unique_ptr<BackgroundProgram> follower_;
};

}  // namespace immersa::test

#endif
