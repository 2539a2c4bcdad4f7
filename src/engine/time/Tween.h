#pragma once
// Tweens (frame step 4). A tween measures its own time from the clock reading at its creation,
// so it never drifts and a tween made in the middle of a frame starts at 0.
//
//   engine::tweens().moveLocal(node, {0, 120, 0}, 0.3).setEase(Ease::OutBack).setDelay(0.1)
//       .onComplete([node] { node->destroy(); });
//   engine::killTweens(node);   // the node stays where the tweens left it
//
// The start value is read when the delay has passed. A tween whose target node is gone ends
// silently (no completion). Completion callbacks run after the end value was applied.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/time/Clock.h"
#include "engine/time/Ease.h"

namespace engine {

using TweenId = std::uint64_t;

class Tween {
  public:
    Tween& setEase(Ease e) {
        ease_ = e;
        return *this;
    }
    Tween& setDelay(double seconds) {
        delay_ = seconds;
        return *this;
    }
    // Real time instead of game time (the default).
    Tween& setIgnoreTimeScale(bool on = true) {
        realTime_ = on;
        return *this;
    }
    Tween& onComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    // For a completion that only tidies away what nothing reads (a view that flew off, destroyed
    // where it landed): a run that draws nothing runs it with the next frame that runs for
    // anything else, within its longest idle, instead of waking for it. Drawn frames run it at
    // its end as any other.
    Tween& setCompletionMayWait(bool on = true) {
        completionMayWait_ = on;
        return *this;
    }
    // Called after each step with the eased progress 0..1 (plain values: see TweenManager::value).
    Tween& onUpdate(std::function<void(float)> fn) {
        onUpdate_ = std::move(fn);
        return *this;
    }
    TweenId id() const { return id_; }
    Node* target() const { return target_.get(); }
    double duration() const { return duration_; }
    double delay() const { return delay_; }
    Ease easing() const { return ease_; }

  private:
    friend class TweenManager;
    enum class Kind { MoveLocal, MoveWorld, RotateLocal, Scale, Alpha, Fill, Color, Value };
    Kind kind_ = Kind::Value;
    TweenId id_ = 0;
    NodeRef target_;
    bool hasTarget_ = false;
    double startGame_ = 0, startReal_ = 0;  // clock readings at creation
    double duration_ = 0;
    double delay_ = 0;
    bool realTime_ = false;
    bool completionMayWait_ = false;
    Ease ease_ = kDefaultEase;
    bool begun_ = false;
    bool dead_ = false;
    Vec3 fromV{}, toV{};
    engine::Color fromC{}, toC{};
    float fromF = 0, toF = 0;
    std::function<void(float)> step_;  // plain value tweens
    std::function<void()> onComplete_;
    std::function<void(float)> onUpdate_;
};

class TweenManager {
  public:
    explicit TweenManager(const Clock& clock) : clock_(clock) {}

    Tween& moveLocal(Node* node, Vec3 to, double seconds);
    Tween& move(Node* node, Vec3 worldTo, double seconds);
    Tween& rotateLocal(Node* node, Vec3 eulerTo, double seconds);
    Tween& scale(Node* node, Vec3 to, double seconds);
    // The node's GroupOpacity alpha; without one, its Image's tint alpha, else its Label's colour alpha.
    Tween& alpha(Node* node, float to, double seconds);
    // The fill amount of the node's Image.
    Tween& fill(Node* node, float to, double seconds);
    // The tint of the node's Image, else the colour of its Label.
    Tween& color(Node* node, engine::Color to, double seconds);
    // A plain value from..to; step gets each eased value. With an owner node, the tween dies with
    // it and killTweens(owner) stops it.
    Tween& value(Node* owner, float from, float to, double seconds, std::function<void(float)> step);

    // Stops every tween of the node (no completion callbacks); returns how many were stopped.
    int kill(const Node* node);
    void kill(TweenId id);
    bool isTweening(const Node* node) const;
    bool isRunning(TweenId id) const;
    std::size_t count() const;
    // The real time on the clock of the next moment a running tween ends with a completion to
    // call that may not wait; infinity when none does (or only game-time ones at scale 0). A run
    // that draws nothing needs no frame where a tween begins or steps, nor at an end that calls
    // nothing or may wait: the next frame that runs for anything else reads the start value (the
    // tween's first step), puts it where it is by then, and lands it on the same end.
    double nextEventAt() const;

    // Frame step 4.
    void step();

  private:
    Tween& make(Tween::Kind kind, Node* node, double seconds);
    void apply(Tween& t, float eased);
    void begin(Tween& t);
    const Clock& clock_;
    std::vector<std::unique_ptr<Tween>> tweens_;
    TweenId lastId_ = 0;
};

// The current engine's tweens (see Engine::current()).
TweenManager& tweens();
int killTweens(const Node* node);

}  // namespace engine
