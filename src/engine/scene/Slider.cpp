/*
 * Keeps a value inside a range and mirrors it in two child parts. Value and range setters and
 * pointer input all end in set(), which constrains the value, lays out the parts and only then
 * calls onValueChanged, so the callback finds the parts in place. A range change can therefore
 * notify too.
 */
#include "engine/scene/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::constrain(float v) const {
    // NaN fails both comparisons below and would slip through the clamp.
    if (std::isnan(v)) v = min_;
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    // Rounding last cannot leave the range, as both bounds are whole while whole_ is on.
    if (whole_) v = std::round(v);
    return v;
}

void Slider::set(float v, bool notify) {
    float c = constrain(v);
    if (c == value_) return layoutParts();  // the range may have moved under the same value
    value_ = c;
    layoutParts();
    if (notify && onValueChanged) onValueChanged(value_);
}

void Slider::setFillRect(Node* fill) {
    fill_ = fill;
    layoutParts();
}

void Slider::setHandleRect(Node* handle) {
    handle_ = handle;
    layoutParts();
}

void Slider::layoutParts() {
    const Vec2 size = node()->size();
    const float at = -size.x / 2 + size.x * normalizedValue();
    if (fill_) {
        // On a 200×20 node at 0.05, the 10 units up to the value widen to 20; centring at -100 +
        // 10 keeps the left end fixed.
        const float width = std::max(size.y, at + size.x / 2);
        fill_->setSize({width, size.y});
        fill_->setLocalPosition({-size.x / 2 + width / 2, 0, 0});
    }
    if (handle_) handle_->setLocalPosition({at, 0, 0});
}

void Slider::setMinValue(float v) {
    min_ = whole_ ? std::round(v) : v;
    // A minimum above the maximum pushes the maximum up, so min_ <= max_ holds before set()
    // clamps.
    if (max_ < min_) max_ = min_;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    max_ = whole_ ? std::round(v) : v;
    if (max_ < min_) min_ = max_;
    set(value_, true);
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    if (on) {
        min_ = std::round(min_);
        max_ = std::round(max_);
    }
    set(value_, true);
}

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

float Slider::normalizedValue() const {
    return max_ == min_ ? 0.f : (value_ - min_) / (max_ - min_);
}
void Slider::setNormalizedValue(float t) {
    setValue(min_ + clamp01(t) * (max_ - min_));
}

void Slider::setFromWorld(Vec2 world) {
    auto local = node()->worldToLocal({world.x, world.y, 0});
    if (!local || node()->size().x <= 0) return;
    // Local x is 0 at the node's centre, so 0.5 shifts it to 0..1; a drag past the ends is
    // clamped.
    setNormalizedValue(local->x / node()->size().x + 0.5f);
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (interactable_) setFromWorld(e.worldPosition);
}
void Slider::onDrag(const PointerEvent& e) {
    if (interactable_) setFromWorld(e.worldPosition);
}

}  // namespace engine
