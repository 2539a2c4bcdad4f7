#pragma once
// A picture drawn over the node's rectangle, tinted, optionally filled in part.

#include "engine/core/Math.h"
#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component, public RaycastTarget {
  public:
    explicit Image(SpriteRef sprite = nullptr) : sprite_(std::move(sprite)) {}

    const SpriteRef& sprite() const { return sprite_; }
    void setSprite(SpriteRef s) { sprite_ = std::move(s); }
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    // 0..1 (clamped); for Horizontal from the left, Vertical from the bottom, Radial360
    // clockwise from the top.
    float fillAmount() const { return fill_; }
    void setFillAmount(float f) { fill_ = clamp01(f); }
    bool raycastTarget() const override { return raycast_; }
    void setRaycastTarget(bool on) { raycast_ = on; }
    // Makes the node's size the picture's size.
    void setNativeSize();

  private:
    SpriteRef sprite_;
    Color tint_ = Color::white();
    FillMethod fillMethod_ = FillMethod::None;
    float fill_ = 1;
    bool raycast_ = true;
};

}  // namespace engine
