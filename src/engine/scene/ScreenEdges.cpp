/*
 * Works out from the view's scale how much canvas the window shows, then sizes or shifts nodes to
 * match; without a current engine they stay as they are.
 */
#include "engine/scene/ScreenEdges.h"

#include "engine/Engine.h"

namespace engine {

Vec2 visibleCanvas(const View& view) {
    const float s = view.scale();
    return s > 0 ? Vec2{view.windowSize.x / s, view.windowSize.y / s} : view.designSize;
}

Vec2 screenMargin(const View& view) {
    Vec2 visible = visibleCanvas(view);
    // A visible canvas of 1600×720 over a 1280×720 design gives {160, 0}.
    return {(visible.x - view.designSize.x) / 2, (visible.y - view.designSize.y) / 2};
}

void FillScreen::refresh() {
    if (Engine* e = Engine::current()) node()->setSize(visibleCanvas(e->view()));
}

void EdgeAnchor::refresh() {
    Engine* e = Engine::current();
    if (!e) return;
    Vec2 m = screenMargin(e->view());
    // Starts from design_, not the current position, so repeated refreshes do not add up.
    node()->setLocalPosition({design_.x + float(horizontal_) * m.x, design_.y + float(vertical_) * m.y, design_.z});
}

}  // namespace engine
