/*
 * Runs a drop-down whose open list exists as child nodes only while it is shown. A click on the
 * node toggles show() and hide(); a click on a row closes the list and then goes through
 * setValue(), the one path that notifies. The chosen index is kept within the options, or at 0
 * when there are none, and the caption is refreshed from it after each change.
 */
#include "engine/scene/Dropdown.h"

#include <algorithm>

#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"

namespace engine {

void Dropdown::awake() {
    Node* label = node()->findChild("Label");
    if (!label) {
        label = node()->createChild("Label");
        label->setSize(node()->size());
    }
    caption_ = label->getComponent<Label>();
    if (!caption_) caption_ = label->addComponent<Label>();
    // Options may have been set before awake, when there was no caption to update.
    refreshCaption();
}

void Dropdown::setOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    // A shorter list moves the choice without running onValueChanged: value 4 with three new
    // options becomes 2.
    value_ = options_.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options_.size()) - 1);
    if (expanded()) {
        hide();
        show();
    }
    refreshCaption();
}

void Dropdown::setValueWithoutNotify(int index) {
    value_ = options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
    refreshCaption();
}

void Dropdown::setValue(int index) {
    int before = value_;
    setValueWithoutNotify(index);
    // Compares after clamping, so asking for 9 when the last of three options is already chosen
    // stays silent.
    if (value_ != before && onValueChanged) onValueChanged(value_);
}

void Dropdown::refreshCaption() {
    if (caption_)
        caption_->setText(options_.empty() ? std::string{} : options_[static_cast<std::size_t>(value_)]);
}

void Dropdown::show() {
    if (list_ || options_.empty()) return;
    const Vec2 size = node()->size();
    list_ = node()->createChild("List");
    const float rows = static_cast<float>(options_.size());
    list_->setSize({size.x, size.y * rows});
    // Positions are centre to centre. With 3 rows of height 40 the list sits at -20 - 60 = -80,
    // and its top edge at -20 meets this node's lower edge.
    list_->setLocalPosition({0, -size.y / 2 - size.y * rows / 2, 0});
    list_->addComponent<Image>();
    for (std::size_t i = 0; i < options_.size(); ++i) {
        Node* item = list_->createChild("Item " + std::to_string(i));
        item->setSize(size);
        // Row 0 is at the top: for 3 rows of height 40 the centres are 40, 0 and -40.
        item->setLocalPosition({0, size.y * (rows / 2 - static_cast<float>(i) - 0.5f), 0});
        item->addComponent<Image>();
        item->createChild("Label")->addComponent<Label>(options_[i]);
        int index = static_cast<int>(i);
        item->addComponent<Button>()->onClick = [this, index] {
            // Closing first lets an onValueChanged handler see a closed list, so calling
            // setOptions() from it does not rebuild the rows.
            hide();
            setValue(index);
        };
    }
}

void Dropdown::hide() {
    if (!list_) return;
    list_->destroy();
    list_ = nullptr;
}

void Dropdown::onPointerClick(const PointerEvent&) {
    if (!interactable_) return;
    if (expanded())
        hide();
    else
        show();
}

}  // namespace engine
