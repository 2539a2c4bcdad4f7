/*
 * Builds the pieces of a screen on top of one another: new nodes are all made by node(), pictures
 * go through image(), and button() and header() combine those with labels. Pictures are looked up
 * by name in the current engine's sprite catalogue at the moment of building, so the art has to be
 * registered first. iconOn() and lookEnabled() are tied by the child name "Icon", which one
 * creates and the other searches for.
 */
#include "core/UiBuild.h"

#include <algorithm>

#include "core/Style.h"
#include "engine/Engine.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/ScreenEdges.h"

namespace ui {

engine::Node* node(engine::Node* parent, const std::string& name, engine::Vec3 position, engine::Vec2 size) {
    engine::Node* n = parent->createChild(name);
    n->setLocalPosition(position);
    n->setSize(size);
    return n;
}

engine::Label* label(engine::Node* parent, const std::string& name, const std::string& text,
                     engine::Vec3 position, engine::Vec2 size, float fontSize) {
    auto* l = node(parent, name, position, size)->addComponent<engine::Label>(text);
    l->setFontSize(fontSize);
    return l;
}

// With an empty name or no current engine the picture stays empty, but the node and its tint are
// still set up. header() relies on this for its rule, which names no picture.
engine::Image* image(engine::Node* parent, const std::string& name, const std::string& sprite,
                     engine::Vec3 position, engine::Vec2 size, engine::Color tint) {
    engine::SpriteRef picture;
    if (!sprite.empty())
        if (auto* e = engine::Engine::current()) picture = e->sprites().get(sprite);
    auto* img = node(parent, name, position, size)->addComponent<engine::Image>(picture);
    img->setTint(tint);
    return img;
}

engine::Image* backdrop(engine::Node* parent, const std::string& name, const std::string& sprite,
                        engine::Color tint) {
    engine::Image* img = image(parent, name, sprite, {0, 0, 0}, kCanvasSize, tint);
    img->node()->addComponent<engine::FillScreen>();
    return img;
}

engine::Node* toEdge(engine::Node* n, int horizontal, int vertical) {
    n->addComponent<engine::EdgeAnchor>()->setSides(horizontal, vertical);
    return n;
}

engine::Button* button(engine::Node* parent, const std::string& name, const std::string& captionName,
                       engine::Vec3 position, engine::Vec2 size, std::function<void()> onClick) {
    auto* img = image(parent, name, "ui/button", position, size);
    auto* b = img->node()->addComponent<engine::Button>();
    b->onClick = std::move(onClick);
    if (!captionName.empty()) label(img->node(), captionName, "", {0, 0, 0}, size, 30);
    return b;
}

// Recolours only the captions that exist when it is called, so add any further label to the button
// first.
engine::Button* primary(engine::Button* button) {
    if (auto* face = button->node()->getComponent<engine::Image>())
        if (auto* e = engine::Engine::current()) face->setSprite(e->sprites().get("ui/buttonPrimary"));
    for (engine::Label* caption : button->node()->getComponentsInChildren<engine::Label>())
        caption->setColor(style::color(style::kTextOnGold));
    return button;
}

namespace {
constexpr float kHeaderRule = 2;
}  // namespace

// Must stay in step with the offsets in header(), or content placed below this height would run
// into the rule.
float headerHeight() {
    return style::kSpace3 + kHeaderTitleHeight + style::kSpace1 + kHeaderRule + style::kSpace3;
}

engine::Label* header(engine::Node* panel, const std::string& name, const std::string& text) {
    const engine::Vec2 size = panel->size();
    const float width = size.x - 2 * style::kSpace3;
    // Positions count from the panel's centre, so its top edge is at half its height. For a panel
    // 400 high the title's centre is at 200 - kSpace3 - 28.
    const float titleY = size.y / 2 - style::kSpace3 - kHeaderTitleHeight / 2;
    engine::Label* title = label(panel, name, text, {0, titleY, 0}, {width, kHeaderTitleHeight}, style::kFontHeading);
    title->setColor(style::color(style::kTextGold));
    // The rule hangs from the title, so hiding the title hides its rule too.
    const float ruleY = -kHeaderTitleHeight / 2 - style::kSpace1 - kHeaderRule / 2;
    // ruleY counts from the title's centre: 28 down to its bottom edge, the gap, then 1 more to
    // the middle of the 2-unit rule.
    engine::Image* rule = image(title->node(), "Rule", "", {0, ruleY, 0}, {width, kHeaderRule},
                                style::color(style::kPanelEdge));
    rule->setRaycastTarget(false);
    return title;
}

engine::Image* iconOn(engine::Button* button, const std::string& picture) {
    engine::Node* n = button->node();
    // Grow the button before measuring it, as the icon takes half the shorter final side: a button
    // that ends up 200 by 100 gets a 50-unit icon.
    n->setSize({std::max(n->size().x, style::kTouchTarget), std::max(n->size().y, style::kTouchTarget)});
    for (engine::Label* caption : n->getComponentsInChildren<engine::Label>()) caption->setText("");
    const float side = std::min(n->size().x, n->size().y) * 0.5f;
    engine::Image* img = image(n, "Icon", picture, {0, 0, 0}, {side, side}, style::color(style::kTextPrimary));
    // The icon lies over the button's face, so it is kept out of hit testing and leaves the press
    // to the button.
    img->setRaycastTarget(false);
    return img;
}

// Changes tints only, not the Button's own state. Both tints are replaced outright, so a colour
// given earlier to the face or the icon is lost.
void lookEnabled(engine::Button* button, bool enabled) {
    const float shade = enabled ? 1.f : 0.72f;  // the renderer's greying of a button that takes no press
    if (auto* face = button->node()->getComponent<engine::Image>()) face->setTint({shade, shade, shade, 1});
    if (engine::Node* icon = button->node()->findChild("Icon"))
        if (auto* img = icon->getComponent<engine::Image>()) {
            engine::Color c = style::color(style::kTextPrimary);
            c.a = enabled ? 1.f : 0.3f;
            img->setTint(c);
        }
}

// A null node is ignored. Showing sets the scale to one whatever it was before, so this does not
// suit a node that needs another scale.
void show(engine::Node* n, bool visible) {
    if (n) n->setLocalScale(visible ? engine::Vec3::one() : engine::Vec3::zero());
}

// A null node counts as hidden. Reading x is enough because show() sets the three axes alike.
bool shown(const engine::Node* n) {
    return n && n->localScale().x != 0;
}

}  // namespace ui
