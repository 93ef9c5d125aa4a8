// The follow loop on a test thread, its hand-offs kept under a lock.
#include "InProcessFollower.h"

namespace immersa::test {

InProcessFollower::InProcessFollower(std::unique_ptr<tool::Player> player,
                                     const std::string& description)
    : player_(std::move(player)),
      facade_(std::make_unique<Immersa>(false, false, false, tool::kColourFrameWidth,
                                        tool::kColourFrameHeight)) {
    tool::FollowSettings settings;
    settings.descriptionGiven = !description.empty();
    if (settings.descriptionGiven) {
        facade_->loadSEMFromDisk(description.c_str());
    }
    follower_ = std::make_unique<tool::Follower>(*facade_, *player_, settings, out_, err_);
    follower_->observeHandOffs([this](double time, bool jump) {
        const std::lock_guard<std::mutex> lock(mutex_);
        handOffs_.push_back({tool::monotonicSeconds(), time, jump});
    });
    thread_ = std::thread([this] { result_ = follower_->run(stop_); });
}

InProcessFollower::~InProcessFollower() {
    finish();
}

std::vector<HandOff> InProcessFollower::handOffs() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return handOffs_;
}

int InProcessFollower::finish() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    return result_;
}

}  // namespace immersa::test
