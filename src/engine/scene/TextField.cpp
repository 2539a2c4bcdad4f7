/*
 * Every change to the text or caret goes through replaceText, which normalises both before storing
 * them, then redraws and notifies. Text being composed by an input method stays in a separate
 * string that is only merged in for display. refreshLabel derives the label and the caret bar from
 * that state, so each change to what is shown ends with it. Focus is held both here and in the
 * engine's input, and the two are set and cleared together.
 */
#include "engine/scene/TextField.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Utf8.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"

namespace engine {

namespace {
constexpr float kCaretWidth = 2;
// A rough advance of one character as a share of the font size (Noto's average for the scripts).
constexpr float kAdvanceShare = 0.5f;
}  // namespace

void TextField::awake() {
    // Children already placed under the node are kept and only missing ones are made, so a builder
    // can style them beforehand.
    Node* t = node()->findChild("Text");
    if (!t) {
        t = node()->createChild("Text");
        t->setSize(node()->size());
    }
    label_ = t->getComponent<Label>();
    if (!label_) label_ = t->addComponent<Label>();
    label_->setRichText(false);
    caret_ = node()->findChild("Caret");
    if (!caret_) {
        caret_ = node()->createChild("Caret");
        caret_->addComponent<Image>()->setRaycastTarget(false);
    }
    caret_->setActive(false);
    // Setters called before this point found no label and drew nothing; this shows what they
    // stored.
    refreshLabel();
}

// The cut comes before the boundaries are computed because a limit in code points can split a
// grapheme, and the caret must fit the final text.
void TextField::replaceText(std::string text, std::size_t caret) {
    text = utf8::sanitize(text);
    if (limit_ > 0) {
        const std::size_t cut = utf8::prefixWithin(text, static_cast<std::size_t>(limit_)).size();
        text.resize(cut);
    }
    const auto bounds = utf8::graphemeBoundaries(text);
    caret = std::min(caret, text.size());
    // Snaps back to the last boundary at or before the caret: with boundaries 0, 1, 3 and caret 2,
    // upper_bound finds 3 and prev gives 1.
    caret_at_ = *std::prev(std::upper_bound(bounds.begin(), bounds.end(), caret));
    const bool changed = text != text_;
    text_ = std::move(text);
    refreshLabel();
    // Runs last, so a handler that reads or sets this field finds it consistent.
    if (changed && onValueChanged) onValueChanged(text_);
}

void TextField::setText(std::string text) {
    composition_.clear();
    replaceText(std::move(text), std::string::npos);
}

void TextField::setHint(std::string hint) {
    hint_ = std::move(hint);
    refreshLabel();
}

void TextField::setCharacterLimit(int n) {
    limit_ = n < 0 ? 0 : n;
    replaceText(text_, caret_at_);
}

void TextField::setCaret(std::size_t byteOffset) {
    // With the same text passed back in, only the caret moves and onValueChanged stays silent.
    replaceText(text_, byteOffset);
}

std::string TextField::displayText() const {
    return text_.substr(0, caret_at_) + composition_ + text_.substr(caret_at_);
}

void TextField::insertText(const std::string& utf8) {
    composition_.clear();
    std::string add = utf8::sanitize(utf8);
    if (limit_ > 0) {
        const std::size_t used = utf8::codePoints(text_);
        // The subtraction is unsigned, hence the test first; with limit 7 and 5 code points used,
        // a paste keeps its first 2.
        const std::size_t room = used >= static_cast<std::size_t>(limit_) ? 0 : limit_ - used;
        add.resize(utf8::prefixWithin(add, room).size());
    }
    if (add.empty()) {
        // Nothing fits, but the composition was just cleared and must vanish from the label.
        refreshLabel();
        return;
    }
    replaceText(text_.substr(0, caret_at_) + add + text_.substr(caret_at_), caret_at_ + add.size());
}

void TextField::setComposition(const std::string& utf8) {
    composition_ = utf8::sanitize(utf8);
    refreshLabel();
}

void TextField::backspace() {
    if (caret_at_ == 0) return;
    const std::size_t from = utf8::previousGrapheme(text_, caret_at_);
    replaceText(text_.substr(0, from) + text_.substr(caret_at_), from);
}

void TextField::deleteForward() {
    if (caret_at_ >= text_.size()) return;
    const std::size_t to = utf8::nextGrapheme(text_, caret_at_);
    replaceText(text_.substr(0, caret_at_) + text_.substr(to), caret_at_);
}

void TextField::caretLeft() {
    setCaret(utf8::previousGrapheme(text_, caret_at_));
}

void TextField::caretRight() {
    setCaret(utf8::nextGrapheme(text_, caret_at_));
}

void TextField::caretHome() {
    setCaret(0);
}

void TextField::caretEnd() {
    setCaret(text_.size());
}

void TextField::setTextColor(Color c) {
    textColor_ = c;
    refreshLabel();
}

void TextField::refreshLabel() {
    if (!label_) return;
    const std::string shown = focused_ ? displayText() : text_;
    if (shown.empty()) {
        label_->setText(hint_);
        label_->setColor({0.5f, 0.5f, 0.5f, 1});
    } else {
        label_->setText(shown);
        label_->setColor(textColor_);
    }
    if (!caret_) return;
    caret_->setActive(focused_);
    if (!focused_) return;
    // Assumes each grapheme is half the font size wide: at size 24, three graphemes before the
    // caret in a left-aligned label 200 wide give -100 + 36 = -64 from its centre.
    const float advance = label_->fontSize() * kAdvanceShare;
    const float before = static_cast<float>(
        utf8::graphemeCount(std::string_view(text_).substr(0, caret_at_)) + utf8::graphemeCount(composition_));
    const float all = static_cast<float>(utf8::graphemeCount(text_) + utf8::graphemeCount(composition_));
    const float width = label_->node()->size().x;
    float x = 0;
    switch (label_->alignment()) {
        case TextAlign::TopLeft:
        case TextAlign::Left:
        case TextAlign::BottomLeft:
            x = -width / 2 + before * advance;
            break;
        case TextAlign::TopRight:
        case TextAlign::Right:
        case TextAlign::BottomRight:
            x = width / 2 - (all - before) * advance;
            break;
        default:
            // Centred text starts half its length left of the middle: 3 of 10 graphemes at advance
            // 12 give -24.
            x = (before - all / 2) * advance;
            break;
    }
    // Long text would put the estimate outside the label, so the bar stops at its edge.
    x = std::clamp(x, -width / 2, width / 2);
    caret_->setLocalPosition(label_->node()->localPosition() + Vec3{x, 0, 0});
    caret_->setSize({kCaretWidth, label_->fontSize() * 1.2f});
}

void TextField::focus() {
    if (focused_ || !interactable_) return;
    if (Scene* s = node()->scene()) s->engine()->input().setFocusedField(this);
    focused_ = true;
    refreshLabel();
}

void TextField::endEdit() {
    if (!focused_) return;
    // Cleared before anything else is called, so a nested endEdit returns at once and onEndEdit
    // runs once per edit.
    focused_ = false;
    composition_.clear();
    // Another field may hold the focus by now, and its registration must stay.
    if (Scene* s = node()->scene(); s && s->engine()->input().focusedField() == this)
        s->engine()->input().setFocusedField(nullptr);
    refreshLabel();
    if (onEndEdit) onEndEdit(text_);
}

void TextField::onPointerClick(const PointerEvent&) {
    focus();
}

void TextField::onDisable() {
    endEdit();
}

void TextField::onDestroy() {
    // Unlike endEdit, this runs no callback; it only keeps the input from holding a pointer to a
    // destroyed field.
    focused_ = false;
    if (Scene* s = node()->scene(); s && s->engine()->input().focusedField() == this)
        s->engine()->input().setFocusedField(nullptr);
}

}  // namespace engine
