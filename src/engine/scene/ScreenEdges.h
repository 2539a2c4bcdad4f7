#pragma once
// The real edges of the screen. Screens lay out in the 1280×720 design area, which the view fits
// inside the window; a window of another shape shows more canvas on two opposite sides. Two
// components reach into that margin, each refreshed in the per-frame update (the window may be
// resized at any time):
// - FillScreen stretches its node over everything the window shows (backdrops, felt, dims), so no
//   black bars are left beside the design area. The node sits at its parent's origin.
// - EdgeAnchor moves its node outwards by the extra canvas on the sides it is anchored to, so a
//   corner button keeps its designed distance to the real edge.

#include "engine/scene/Node.h"

namespace engine {

struct View;

class FillScreen : public Component {
  protected:
    void onEnable() override { refresh(); }
    void update(double) override { refresh(); }
    bool wantsUpdate() const override { return true; }

  private:
    void refresh();
};

class EdgeAnchor : public Component {
  public:
    // -1: the left (bottom) edge, 1: the right (top) edge, 0: stays put on that axis.
    void setSides(int horizontal, int vertical) { horizontal_ = horizontal, vertical_ = vertical; }
    // Where the node stands on the 1280×720 design screen; taken from the node when added.
    void setDesignPosition(Vec3 p) { design_ = p, refresh(); }
    Vec3 designPosition() const { return design_; }

  protected:
    void awake() override { design_ = node()->localPosition(); }
    void onEnable() override { refresh(); }
    void update(double) override { refresh(); }
    bool wantsUpdate() const override { return true; }

  private:
    void refresh();
    int horizontal_ = 0, vertical_ = 0;
    Vec3 design_{};
};

// The canvas the whole window shows: the design area and the margins on its longer side.
Vec2 visibleCanvas(const View& view);
// The part of the window's canvas beyond the design area on each side, in canvas units.
Vec2 screenMargin(const View& view);

}  // namespace engine
