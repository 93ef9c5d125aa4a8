// A small room with its view on a free loopback port, for the view's tests: the patch of the
// room tests, the engine, the frame loop and the view, and a host tick at will.
#ifndef IMMERSA_TESTS_ROOM_VIEW_VIEWFIXTURE_H
#define IMMERSA_TESTS_ROOM_VIEW_VIEWFIXTURE_H

#include "../RoomFixtures.h"

#include "FrameLoop.h"
#include "RoomOutputs.h"
#include "view/ViewOutput.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace immersa::test {

// A fan and a par on the left, a fog relay; a light effect at 1 s.
inline room::Patch viewPatch() {
    room::Patch patch = smallRoomPatch();
    patch.outputs.clear();
    patch.view.enabled = true;
    patch.view.port = 0;
    patch.fixtures.push_back(fixture("par-left", EffectKind::Light, "left:*:*", 1, 0));
    patch.fixtures.push_back(fixture("fan", EffectKind::Wind, "center:*:front", 1, 1));
    patch.fixtures.push_back(fixture("fog", EffectKind::Fog, "*:*:*", 1, 2));
    return patch;
}

class ViewRoom {
  public:
    explicit ViewRoom(room::Patch patch = viewPatch()) : room_(std::move(patch)) {
        EffectList effects;
        effects.add(EffectKind::Light, 1.0,
                    {{"activate", "true"}, {"intensity-value", "50"}, {"color", "#ff0000"}});
        std::set<std::string> problems;
        room_.setTimelines(room::buildTimelines(room_.patch(), effects.pointers(), problems));
        auto outputs =
            room::makeRoomOutputs(room_.patch(), "view.json", [this](const std::string& message) {
                std::lock_guard<std::mutex> lock(mutex_);
                problems_.push_back(message);
            });
        for (const auto& output : outputs) {
            if (view_ == nullptr) {
                view_ = dynamic_cast<room::ViewOutput*>(output.get());
            }
        }
        loop_ = std::make_unique<room::FrameLoop>(std::move(outputs),
                                                  [this](double now, room::Frame& frame) {
                                                      std::lock_guard<std::mutex> lock(mutex_);
                                                      room_.frame(now, frame);
                                                  });
        std::string error;
        started_ = loop_->start(error);
    }

    void tick(double mediaTime) {
        std::lock_guard<std::mutex> lock(mutex_);
        room_.tick(mediaTime, room::FrameLoop::now());
    }
    std::vector<std::string> problems() {
        std::lock_guard<std::mutex> lock(mutex_);
        return problems_;
    }
    bool started() const { return started_; }
    room::ViewOutput& view() { return *view_; }
    room::FrameLoop& loop() { return *loop_; }

  private:
    std::mutex mutex_;  // guards room_ and problems_
    room::Room room_;
    std::vector<std::string> problems_;
    room::ViewOutput* view_ = nullptr;
    bool started_ = false;
    std::unique_ptr<room::FrameLoop> loop_;  // last: its thread ends first
};

}  // namespace immersa::test

#endif
