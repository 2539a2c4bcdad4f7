#pragma once
// A drop-down list. A click opens a list of option rows as child nodes named "Item 0",
// "Item 1"... (each with a Button and a Label); clicking a row picks it and closes the list.

#include <functional>
#include <string>
#include <vector>

#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"

namespace engine {

class Label;

class Dropdown : public Component, public PointerClickHandler, public RaycastTarget {
  public:
    std::function<void(int)> onValueChanged;

    void setOptions(std::vector<std::string> options);
    const std::vector<std::string>& options() const { return options_; }
    int value() const { return value_; }
    // Clamped into the options; onValueChanged runs when it changes.
    void setValue(int index);
    void setValueWithoutNotify(int index);
    // The label showing the chosen option (a child "Label" made at awake).
    Label* captionLabel() const { return caption_; }
    bool expanded() const { return list_ != nullptr; }
    void show();
    void hide();
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }

    void onPointerClick(const PointerEvent& e) override;
    bool raycastTarget() const override { return true; }

  protected:
    void awake() override;

  private:
    void refreshCaption();
    std::vector<std::string> options_;
    int value_ = 0;
    Label* caption_ = nullptr;
    Node* list_ = nullptr;
    bool interactable_ = true;
};

}  // namespace engine
