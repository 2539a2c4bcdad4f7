#pragma once
// The lobby's shared look until the art comes: plain tinted panels, and button captions.
#include <string>

#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"

namespace lobby {

inline constexpr engine::Color kPanelColor = style::color(style::kPanel);
inline constexpr engine::Color kDimColor = style::color(style::kDim);

// A popup's panel: the rounded panel picture, opaque, so nothing of the screen below reads through
// it and the buttons on it stand out.
inline engine::Image* panel(engine::Node* parent, const std::string& name, engine::Vec3 position,
                            engine::Vec2 size) {
    return ui::image(parent, name, "ui/panel", position, size);
}

// A button whose caption (a child label named "Caption") shows a fixed text.
inline engine::Button* captioned(engine::Button* button, const std::string& text, float fontSize = 30) {
    auto* label = button->node()->findChild("Caption")->getComponent<engine::Label>();
    label->setText(text);
    label->setFontSize(fontSize);
    return button;
}

}  // namespace lobby
