// The follow loop on a thread of the test, on a real player's connection: every time it hands
// on, with the wall-clock moment, is kept for comparing with where the player was; the probe
// driver's journal shows what reached the room.
#ifndef IMMERSA_TESTS_TOOLS_INPROCESSFOLLOWER_H
#define IMMERSA_TESTS_TOOLS_INPROCESSFOLLOWER_H

#include "players/Follower.h"
#include "players/Player.h"

#include <immersa/Immersa.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace immersa::test {

struct HandOff {
    double wall;  // monotonic seconds
    double time;  // media seconds
    bool jump;
};

class InProcessFollower {
  public:
    // Follows player with description loaded (empty: the one beside each video).
    InProcessFollower(std::unique_ptr<tool::Player> player, const std::string& description);
    // Stops the loop if it still runs.
    ~InProcessFollower();
    InProcessFollower(const InProcessFollower&) = delete;
    InProcessFollower& operator=(const InProcessFollower&) = delete;

    std::vector<HandOff> handOffs() const;
    // Stops the loop (unless it ended by itself) and waits for it; its result.
    int finish();
    // What the follower wrote, once finished.
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

  private:
    std::unique_ptr<tool::Player> player_;
    std::unique_ptr<Immersa> facade_;
    std::ostringstream out_;
    std::ostringstream err_;
    std::unique_ptr<tool::Follower> follower_;
    mutable std::mutex mutex_;
    std::vector<HandOff> handOffs_;
    std::atomic<bool> stop_{false};
    int result_ = -1;
    std::thread thread_;
};

}  // namespace immersa::test

#endif
