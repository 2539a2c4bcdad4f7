#pragma once
// A horizontal slider over the node's width. The value is clamped into min..max and rounded
// when whole numbers are on; onValueChanged runs only when the value really changes.
//
// Decision: the slider lays out its own parts: a fill (a child node stretched from the left end to
// the value) and a handle (a child node centred on the value), on every change of value or range,
// notified or not, so what the screen shows never lags the value.

#include <functional>

#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"

namespace engine {

class Slider : public Component, public PointerDownHandler, public DragHandler, public RaycastTarget {
  public:
    std::function<void(float)> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);
    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0..1 position of the value in the range.
    float normalizedValue() const;
    void setNormalizedValue(float t);
    // The part drawn from the left end to the value; never narrower than the node is high, so a
    // rounded fill keeps its round end under the handle at the minimum.
    void setFillRect(Node* fill);
    // The part centred on the value (the thumb).
    void setHandleRect(Node* handle);
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    bool raycastTarget() const override { return true; }

  private:
    float constrain(float v) const;
    void set(float v, bool notify);
    void setFromWorld(Vec2 world);
    void layoutParts();
    Node* fill_ = nullptr;
    Node* handle_ = nullptr;
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    bool interactable_ = true;
};

}  // namespace engine
