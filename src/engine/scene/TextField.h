#pragma once
// An editable text. A click focuses it; typed text goes to the focused field (see
// InputDispatcher::typeText); Return, a click elsewhere or unfocusing ends the edit and runs
// onEndEdit. The child "Text" label shows the text, or the hint in grey when it is empty.
//
// Decisions:
// - Text is UTF-8 throughout; the caret is a byte offset that always sits on a grapheme boundary,
//   so cursor keys and backspace move over whole user-perceived characters (engine/core/Utf8.h).
// - An input method's composition (SDL text editing) is shown at the caret but is not part of
//   text() until the input method commits it as typed text.
// - The character limit counts code points and is kept on every way in: typing, paste, setText.
// - The child "Caret" is a thin bar shown while focused; its place is estimated from the font
//   size, since the scene layer cannot measure shaped text.

#include <cstddef>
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
    // Sets the text (repaired, cut to the character limit), puts the caret at its end and runs
    // onValueChanged when it changed.
    void setText(std::string text);
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint);
    // 0 means no limit; counted in code points.
    int characterLimit() const { return limit_; }
    void setCharacterLimit(int n);
    bool focused() const { return focused_; }
    void focus();
    // Ends the edit (runs onEndEdit) when focused.
    void endEdit();
    Label* textLabel() const { return label_; }
    // The colour of typed text (the hint stays grey); white unless the field's picture is light.
    void setTextColor(Color c);
    Node* caretNode() const { return caret_; }
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }

    // The caret as a byte offset into text(), on a grapheme boundary.
    std::size_t caret() const { return caret_at_; }
    void setCaret(std::size_t byteOffset);
    // The input method's text being composed (not yet part of text()).
    const std::string& composition() const { return composition_; }
    // What the label shows while editing: the text with the composition at the caret.
    std::string displayText() const;

    // Called by the input dispatcher.
    // Inserts at the caret what still fits under the limit (a paste is cut there).
    void insertText(const std::string& utf8);
    void setComposition(const std::string& utf8);
    // Removes the grapheme before / after the caret.
    void backspace();
    void deleteForward();
    void caretLeft();
    void caretRight();
    void caretHome();
    void caretEnd();

    void onPointerClick(const PointerEvent& e) override;
    bool raycastTarget() const override { return true; }

  protected:
    void awake() override;
    void onDestroy() override;
    void onDisable() override;

  private:
    void replaceText(std::string text, std::size_t caret);
    void refreshLabel();
    std::string text_, hint_, composition_;
    std::size_t caret_at_ = 0;
    int limit_ = 0;
    Color textColor_ = Color::white();
    bool focused_ = false;
    bool interactable_ = true;
    Label* label_ = nullptr;
    Node* caret_ = nullptr;
};

}  // namespace engine
