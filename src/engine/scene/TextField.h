#pragma once
// An editable text. A click focuses it; typed text goes to the focused field (see
// InputDispatcher::typeText); Return, a click elsewhere or unfocusing ends the edit and runs
// onEndEdit. The child "Text" label shows the text, or the hint in grey when it is empty.

#include <functional>
#include <string>

#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"

namespace engine {

class Label;

class TextField : public Component, public PointerClickHandler, public RaycastTarget {
  public:
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text (cut to the character limit) and runs onValueChanged when it changed.
    void setText(std::string text);
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint);
    // 0 means no limit; counted in UTF-8 characters.
    int characterLimit() const { return limit_; }
    void setCharacterLimit(int n);
    bool focused() const { return focused_; }
    void focus();
    // Ends the edit (runs onEndEdit) when focused.
    void endEdit();
    Label* textLabel() const { return label_; }
    // The colour of typed text (the hint stays grey); white unless the field's picture is light.
    void setTextColor(Color c);
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }

    // Called by the input dispatcher.
    void appendText(const std::string& utf8);
    void backspace();

    void onPointerClick(const PointerEvent& e) override;
    bool raycastTarget() const override { return true; }

  protected:
    void awake() override;
    void onDestroy() override;
    void onDisable() override;

  private:
    void refreshLabel();
    std::string text_, hint_;
    int limit_ = 0;
    Color textColor_ = Color::white();
    bool focused_ = false;
    bool interactable_ = true;
    Label* label_ = nullptr;
};

}  // namespace engine
