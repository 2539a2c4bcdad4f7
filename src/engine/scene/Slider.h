#pragma once
// A horizontal slider over the node's width. The value is clamped into min..max and rounded
// when whole numbers are on; onValueChanged runs only when the value really changes.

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
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    bool raycastTarget() const override { return true; }

  private:
    float constrain(float v) const;
    void set(float v, bool notify);
    void setFromWorld(Vec2 world);
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    bool interactable_ = true;
};

}  // namespace engine
