#pragma once
// A clickable node. Its clickable state (interactable) gates onClick; a non-clickable button
// still catches the pointer.

#include <functional>

#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"

namespace engine {

class Button : public Component,
               public PointerClickHandler,
               public PointerDownHandler,
               public PointerUpHandler {
  public:
    std::function<void()> onClick;

    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    bool pressed() const { return pressed_; }
    // The renderer darkens a button that is not clickable; a view that shows that state its own
    // way (a card's tint) turns this off so the two do not add up.
    bool dimsWhenDisabled() const { return dimsWhenDisabled_; }
    void setDimsWhenDisabled(bool on) { dimsWhenDisabled_ = on; }
    // Clicks it as the input path would (for code, not for tests: tests click through input).
    void click() {
        if (interactable_ && onClick) onClick();
    }

    void onPointerClick(const PointerEvent&) override { click(); }
    void onPointerDown(const PointerEvent&) override { pressed_ = true; }
    void onPointerUp(const PointerEvent&) override { pressed_ = false; }

  private:
    bool interactable_ = true;
    bool pressed_ = false;
    bool dimsWhenDisabled_ = true;
};

}  // namespace engine
