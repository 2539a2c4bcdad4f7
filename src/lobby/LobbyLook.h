#pragma once
// The lobby's shared look until the art comes: plain tinted panels, and button captions.
#include <string>

#include "core/UiBuild.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"

namespace lobby {

inline constexpr engine::Color kPanelColor{0.12f, 0.15f, 0.21f, 1};
inline constexpr engine::Color kDimColor{0, 0, 0, 0.7f};

// A popup's panel: a plain quad in the panel colour, so the buttons on it stand out.
inline engine::Image* panel(engine::Node* parent, const std::string& name, engine::Vec3 position,
                            engine::Vec2 size) {
    return ui::image(parent, name, "", position, size, kPanelColor);
}

// A button whose caption (a child label named "Caption") shows a fixed text.
inline engine::Button* captioned(engine::Button* button, const std::string& text, float fontSize = 30) {
    auto* label = button->node()->findChild("Caption")->getComponent<engine::Label>();
    label->setText(text);
    label->setFontSize(fontSize);
    return button;
}

}  // namespace lobby
