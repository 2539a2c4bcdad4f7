#include "engine/scene/TextField.h"

#include "engine/Engine.h"
#include "engine/scene/Label.h"

namespace engine {

namespace {
// Byte length of the first n UTF-8 characters of s.
std::size_t utf8Prefix(const std::string& s, int n) {
    std::size_t i = 0;
    int count = 0;
    while (i < s.size() && count < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        ++count;
    }
    return i > s.size() ? s.size() : i;
}
}  // namespace

void TextField::awake() {
    Node* t = node()->findChild("Text");
    if (!t) {
        t = node()->createChild("Text");
        t->setSize(node()->size());
    }
    label_ = t->getComponent<Label>();
    if (!label_) label_ = t->addComponent<Label>();
    label_->setRichText(false);
    refreshLabel();
}

void TextField::setText(std::string text) {
    if (limit_ > 0) text.resize(utf8Prefix(text, limit_));
    if (text == text_) return;
    text_ = std::move(text);
    refreshLabel();
    if (onValueChanged) onValueChanged(text_);
}

void TextField::setHint(std::string hint) {
    hint_ = std::move(hint);
    refreshLabel();
}

void TextField::setCharacterLimit(int n) {
    limit_ = n < 0 ? 0 : n;
    setText(text_);
}

void TextField::setTextColor(Color c) {
    textColor_ = c;
    refreshLabel();
}

void TextField::refreshLabel() {
    if (!label_) return;
    if (text_.empty()) {
        label_->setText(hint_);
        label_->setColor({0.5f, 0.5f, 0.5f, 1});
    } else {
        label_->setText(text_);
        label_->setColor(textColor_);
    }
}

void TextField::focus() {
    if (focused_ || !interactable_) return;
    if (Scene* s = node()->scene()) s->engine()->input().setFocusedField(this);
    focused_ = true;
}

void TextField::endEdit() {
    if (!focused_) return;
    focused_ = false;
    if (Scene* s = node()->scene(); s && s->engine()->input().focusedField() == this)
        s->engine()->input().setFocusedField(nullptr);
    if (onEndEdit) onEndEdit(text_);
}

void TextField::appendText(const std::string& utf8) {
    setText(text_ + utf8);
}

void TextField::backspace() {
    if (text_.empty()) return;
    std::size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    setText(text_.substr(0, i));
}

void TextField::onPointerClick(const PointerEvent&) {
    focus();
}

void TextField::onDisable() {
    endEdit();
}

void TextField::onDestroy() {
    focused_ = false;
    if (Scene* s = node()->scene(); s && s->engine()->input().focusedField() == this)
        s->engine()->input().setFocusedField(nullptr);
}

}  // namespace engine
