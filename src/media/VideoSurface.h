#pragma once
// A video view on a seat's video area: draws the own camera (uid 0) or a remote user's stream as
// a raw image, at most `fps` times a second; until the first frame it leaves the area's picture.
#include <cstdint>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {
class Image;
class RtcCall;
}  // namespace engine

class VideoSurface : public engine::Behaviour {
  public:
    static constexpr double kFramesPerSecond = 30;

    void SetForUser(unsigned uid) { uid_ = uid; }
    unsigned uid() const { return uid_; }
    void SetEnable(bool on) { setEnabled(on); }
    void SetGameFps(double fps) { fps_ = fps; }
    bool dragging = false;  // always off at the table
    // The call whose pictures it shows (set by the controller).
    engine::RtcCall* call = nullptr;
    // Pictures drawn so far (changes of the shown frame).
    std::uint64_t framesDrawn() const { return drawn_; }

  protected:
    void update(double dt) override;

  private:
    unsigned uid_ = 0;
    double fps_ = kFramesPerSecond;
    double sinceDraw_ = 1e9;
    std::uint64_t lastVersion_ = 0;
    std::uint64_t drawn_ = 0;
};
