#pragma once
// Small builders for screen templates: named nodes with a label, a picture or a button, placed in
// canvas units (1280 x 720, origin at the centre, y up). How they look comes with the art.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace ui {

inline constexpr engine::Vec2 kCanvasSize{1280, 720};

// A child node of that size at that position.
engine::Node* node(engine::Node* parent, const std::string& name, engine::Vec3 position, engine::Vec2 size);
// A text node.
engine::Label* label(engine::Node* parent, const std::string& name, const std::string& text,
                     engine::Vec3 position, engine::Vec2 size, float fontSize = 28);
// A picture node; a full-screen dim or a panel background. `sprite` names an asset picture.
engine::Image* image(engine::Node* parent, const std::string& name, const std::string& sprite,
                     engine::Vec3 position, engine::Vec2 size, engine::Color tint = engine::Color::white());
// A picture over the whole window (a backdrop, the felt, a dim behind a popup): the design area
// and whatever a wider or taller screen shows beside it.
engine::Image* backdrop(engine::Node* parent, const std::string& name, const std::string& sprite,
                        engine::Color tint = engine::Color::white());
// Keeps a node at its designed distance from the real edges it is anchored to: horizontal -1 left,
// 1 right; vertical -1 bottom, 1 top; 0 stays put on that axis.
engine::Node* toEdge(engine::Node* node, int horizontal, int vertical);
// A button: a picture node with a Button, its caption a child label named `captionName` (none
// when empty). The click handler runs through the input path.
engine::Button* button(engine::Node* parent, const std::string& name, const std::string& captionName,
                       engine::Vec3 position, engine::Vec2 size, std::function<void()> onClick);

// Makes the button its area's main action: the gold face, its captions in dark ink. Every other
// button keeps the navy face of a neutral action.
engine::Button* primary(engine::Button* button);

// The one header style of every popup: the title across the top of the panel in gold at the
// heading size, a thin rule under it. Sized from the panel's own size, so a panel built to its
// content keeps its title in place.
engine::Label* header(engine::Node* panel, const std::string& name, const std::string& text = "");
// The title's line: room for a heading in Devanagari or Gurmukhi, whose marks reach above and
// below Latin. A corner cross sits level with it.
inline constexpr float kHeaderTitleHeight = 56;
// The height a header takes from the top of its panel (padding, title, rule and the gap below).
float headerHeight();

// Turns the button into an icon control: its captions emptied, the named icon picture ("icons/close")
// drawn in a child "Icon", and the button grown to a touch target of style::kTouchTarget.
engine::Image* iconOn(engine::Button* button, const std::string& picture);
// Shows whether an icon control leads anywhere: a disabled one is greyed out, its icon faint. It
// still takes a press (the rules' arrows snap the pages back on the first and last page).
void lookEnabled(engine::Button* button, bool enabled);

// Hidden by a zero scale, shown by a scale of one.
void show(engine::Node* node, bool visible);
bool shown(const engine::Node* node);

}  // namespace ui
