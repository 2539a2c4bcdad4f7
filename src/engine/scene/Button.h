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
};

}  // namespace engine
