/*
 * Animates node properties and plain values over time. The factory methods make a tween on which
 * the caller chains options; step() then works out its progress from the clock, has begin() read
 * the start value once and apply() write the interpolated one, and runs the callbacks. Killing
 * only sets dead_, and flagged tweens are erased after the loop in step(), so callbacks may make
 * or kill tweens meanwhile. nextEventAt() reports the next completion that needs a frame.
 */
#include "engine/time/Tween.h"

#include <algorithm>
#include <limits>

#include "engine/Engine.h"
#include "engine/scene/GroupOpacity.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"

namespace engine {

// The returned reference is to a heap object, so it survives growth of tweens_, but it ends when
// step() erases the tween. Keep the id, not the reference, for later use.
Tween& TweenManager::make(Tween::Kind kind, Node* node, double seconds) {
    auto t = std::make_unique<Tween>();
    t->kind_ = kind;
    t->id_ = ++lastId_;
    t->target_ = NodeRef(node);
    t->hasTarget_ = node != nullptr;
    // A negative duration becomes 0, which step() treats as finished as soon as the delay has
    // passed.
    t->duration_ = seconds < 0 ? 0 : seconds;
    // Both clocks are read because the choice between them comes later, through
    // setIgnoreTimeScale() on the returned tween.
    t->startGame_ = clock_.gameTime();
    t->startReal_ = clock_.realTime();
    Tween& ref = *t;
    tweens_.push_back(std::move(t));
    return ref;
}

Tween& TweenManager::moveLocal(Node* node, Vec3 to, double seconds) {
    Tween& t = make(Tween::Kind::MoveLocal, node, seconds);
    t.toV = to;
    return t;
}
Tween& TweenManager::move(Node* node, Vec3 to, double seconds) {
    Tween& t = make(Tween::Kind::MoveWorld, node, seconds);
    t.toV = to;
    return t;
}
Tween& TweenManager::rotateLocal(Node* node, Vec3 to, double seconds) {
    Tween& t = make(Tween::Kind::RotateLocal, node, seconds);
    t.toV = to;
    return t;
}
Tween& TweenManager::scale(Node* node, Vec3 to, double seconds) {
    Tween& t = make(Tween::Kind::Scale, node, seconds);
    t.toV = to;
    return t;
}
Tween& TweenManager::alpha(Node* node, float to, double seconds) {
    Tween& t = make(Tween::Kind::Alpha, node, seconds);
    t.toF = to;
    return t;
}
Tween& TweenManager::fill(Node* node, float to, double seconds) {
    Tween& t = make(Tween::Kind::Fill, node, seconds);
    t.toF = to;
    return t;
}
Tween& TweenManager::color(Node* node, Color to, double seconds) {
    Tween& t = make(Tween::Kind::Color, node, seconds);
    t.toC = to;
    return t;
}
// The start value is given here, so begin() has nothing to read. With a null owner no node ends
// the tween, and kill(node) does not match it; kill(id) does.
Tween& TweenManager::value(Node* owner, float from, float to, double seconds,
                           std::function<void(float)> step) {
    Tween& t = make(Tween::Kind::Value, owner, seconds);
    t.fromF = from;
    t.toF = to;
    t.step_ = std::move(step);
    return t;
}

// Runs once per tween, in the first step() after its delay, so a tween delayed behind another
// starts from where that one left the node.
void TweenManager::begin(Tween& t) {
    Node* n = t.target_.get();
    t.begun_ = true;
    if (!n) return;
    switch (t.kind_) {
        case Tween::Kind::MoveLocal:
            t.fromV = n->localPosition();
            break;
        case Tween::Kind::MoveWorld:
            t.fromV = n->worldPosition();
            break;
        case Tween::Kind::RotateLocal:
            t.fromV = n->localEulerAngles();
            break;
        case Tween::Kind::Scale:
            t.fromV = n->localScale();
            break;
        // The order of components has to match the one in apply(), or the tween would read one
        // component's alpha and write another's. With none of the three, fromF keeps its value and
        // apply() writes nothing.
        case Tween::Kind::Alpha:
            if (auto* g = n->getComponent<GroupOpacity>())
                t.fromF = g->alpha();
            else if (auto* i = n->getComponent<Image>())
                t.fromF = i->tint().a;
            else if (auto* l = n->getComponent<Label>())
                t.fromF = l->color().a;
            break;
        case Tween::Kind::Fill:
            if (auto* i = n->getComponent<Image>()) t.fromF = i->fillAmount();
            break;
        case Tween::Kind::Color:
            if (auto* i = n->getComponent<Image>())
                t.fromC = i->tint();
            else if (auto* l = n->getComponent<Label>())
                t.fromC = l->color();
            break;
        case Tween::Kind::Value:
            break;
    }
}

void TweenManager::apply(Tween& t, float e) {
    if (t.kind_ == Tween::Kind::Value) {
        if (t.step_) t.step_(lerp(t.fromF, t.toF, e));
        return;
    }
    Node* n = t.target_.get();
    if (!n) return;
    switch (t.kind_) {
        case Tween::Kind::MoveLocal:
            n->setLocalPosition(lerp(t.fromV, t.toV, e));
            break;
        case Tween::Kind::MoveWorld:
            n->setWorldPosition(lerp(t.fromV, t.toV, e));
            break;
        case Tween::Kind::RotateLocal:
            // Angles are interpolated as plain numbers: 350 to 10 passes 180 half way instead of
            // taking the short way through 0.
            n->setLocalEulerAngles(lerp(t.fromV, t.toV, e));
            break;
        case Tween::Kind::Scale:
            n->setLocalScale(lerp(t.fromV, t.toV, e));
            break;
        case Tween::Kind::Alpha: {
            // For an Image or Label the colour is read afresh at each step and only its alpha
            // replaced, so a change of its other parts during the tween is kept.
            float a = lerp(t.fromF, t.toF, e);
            if (auto* g = n->getComponent<GroupOpacity>())
                g->setAlpha(a);
            else if (auto* i = n->getComponent<Image>())
                i->setTint(i->tint().withAlpha(a));
            else if (auto* l = n->getComponent<Label>())
                l->setColor(l->color().withAlpha(a));
            break;
        }
        case Tween::Kind::Fill:
            if (auto* i = n->getComponent<Image>()) i->setFillAmount(lerp(t.fromF, t.toF, e));
            break;
        case Tween::Kind::Color: {
            Color c = lerp(t.fromC, t.toC, e);
            if (auto* i = n->getComponent<Image>())
                i->setTint(c);
            else if (auto* l = n->getComponent<Label>())
                l->setColor(c);
            break;
        }
        case Tween::Kind::Value:
            break;
    }
}

void TweenManager::step() {
    // Tweens made by callbacks during the loop lie beyond n and get their first step in the next
    // call.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];
        if (t.dead_) continue;
        if (t.hasTarget_ && !t.target_.alive()) {
            t.dead_ = true;
            continue;
        }
        // For a tween made at game time 10 with delay 0.5 and duration 2, elapsed is -0.3 at 10.2,
        // so it is skipped; at 11.5 it is 1, so progress is 0.5.
        const double elapsed = t.realTime_ ? clock_.realTime() - t.startReal_ - t.delay_
                                           : clock_.gameTime() - t.startGame_ - t.delay_;
        if (elapsed + kTimeEpsilon < 0) continue;
        if (!t.begun_) begin(t);
        // Testing for a zero duration also keeps the division below from dividing by 0. After a
        // late frame, say elapsed 3 of 2, progress is still exactly 1.
        const bool finished = t.duration_ <= 0 || elapsed + kTimeEpsilon >= t.duration_;
        const float progress = finished ? 1.0f : static_cast<float>(elapsed / t.duration_);
        // Within the tolerance elapsed can be slightly negative, hence the clamp before easing.
        const float e = finished ? 1.0f : ease(t.ease_, progress < 0 ? 0 : progress);
        apply(t, e);
        if (t.onUpdate_) t.onUpdate_(e);
        if (finished) {
            // Flagged before the callback, so inside it isTweening() and kill() no longer see this
            // tween and a new one can be started on the same node.
            t.dead_ = true;
            if (t.onComplete_) {
                auto done = std::move(t.onComplete_);
                done();
            }
        }
    }
    std::erase_if(tweens_, [](auto& t) { return t->dead_; });
}

double TweenManager::nextEventAt() const {
    const double now = clock_.realTime();
    double next = std::numeric_limits<double>::infinity();
    for (const auto& t : tweens_) {
        if (t->dead_ || (t->hasTarget_ && !t->target_.alive())) continue;
        // A begin, an end with nothing to call and one whose completion may wait only move the
        // picture (or tidy away): whichever frame runs next reads the start, applies the step and
        // runs what is due, on the way to the same end.
        if (!t->onComplete_ || t->completionMayWait_) continue;
        const double elapsed = t->realTime_ ? now - t->startReal_ - t->delay_
                                            : clock_.gameTime() - t->startGame_ - t->delay_;
        // Any delay still left is included: with elapsed -0.3 and duration 2, 2.3 seconds remain,
        // which at time scale 0.5 are 4.6 real seconds.
        const double ahead = t->duration_ - elapsed;
        if (ahead <= kTimeEpsilon) return now;
        // Game seconds to their real ones at the current scale (the scheduler reads them so too).
        if (t->realTime_)
            next = std::min(next, now + ahead);
        else if (clock_.timeScale() > 0)
            next = std::min(next, now + ahead / clock_.timeScale());
    }
    return next;
}

// No end value is applied. The hasTarget_ test keeps tweens without an owner from matching a null
// node.
int TweenManager::kill(const Node* node) {
    int count = 0;
    for (auto& t : tweens_)
        if (!t->dead_ && t->hasTarget_ && t->target_.get() == node) {
            t->dead_ = true;
            ++count;
        }
    return count;
}

void TweenManager::kill(TweenId id) {
    for (auto& t : tweens_)
        if (t->id_ == id) t->dead_ = true;
}

bool TweenManager::isTweening(const Node* node) const {
    for (auto& t : tweens_)
        if (!t->dead_ && t->hasTarget_ && t->target_.get() == node) return true;
    return false;
}

bool TweenManager::isRunning(TweenId id) const {
    for (auto& t : tweens_)
        if (t->id_ == id && !t->dead_) return true;
    return false;
}

// A tween whose target is gone still counts until the next step() flags it.
std::size_t TweenManager::count() const {
    std::size_t n = 0;
    for (auto& t : tweens_) n += t->dead_ ? 0 : 1;
    return n;
}

// Call only while an engine is current, as the pointer is used directly.
TweenManager& tweens() {
    return Engine::current()->tweens();
}
int killTweens(const Node* node) {
    return Engine::current()->tweens().kill(node);
}

}  // namespace engine
