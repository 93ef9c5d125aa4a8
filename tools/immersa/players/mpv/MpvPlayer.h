// mpv as a Player: the properties the follower observes on mpv's socket and the events mpv sends
// on its own, turned into player events. mpv reports its position with every frame, so the time
// runs on between reports only for the frame period (and at least a tenth of a second).
#ifndef IMMERSA_TOOLS_MPVPLAYER_H
#define IMMERSA_TOOLS_MPVPLAYER_H

#include "players/Player.h"
#include "players/mpv/MpvClient.h"

#include <memory>

namespace immersa::tool {

class MpvPlayer : public Player {
  public:
    explicit MpvPlayer(std::unique_ptr<MpvClient> client);

    const char* name() const override { return "mpv"; }
    bool start() override;
    std::vector<platform::WaitHandle> waitHandles() const override;
    bool readEvents(std::vector<PlayerEvent>& events, double now) override;
    double updatePeriod() const override { return 0.0; }
    const std::string& workingDirectory() const override { return client_->workingDirectory(); }

    MpvClient& client() { return *client_; }

    // The player events one message of mpv's holds (none for a reply or an event not followed).
    static void translate(const MpvMessage& message, std::vector<PlayerEvent>& events);

  private:
    std::unique_ptr<MpvClient> client_;
    std::vector<MpvMessage> messages_;
};

}  // namespace immersa::tool

#endif
