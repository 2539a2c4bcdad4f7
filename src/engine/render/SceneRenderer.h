#pragma once
// Draws a scene's node tree on a canvas: the canvas units of the View (1280×720 design, origin at
// the centre, y up) are fitted into the output and centred; the canvas beyond the design area on
// the longer side is drawn too (backdrops reach it with FillScreen, edge buttons with EdgeAnchor). Nodes draw in
// tree order with their world transform (position, rotation, scale), tint and group alpha;
// images with their fill, labels as cached text, particle emitters as their live particles.
// Content of a ScrollView is clipped to its viewport.
#include <functional>
#include <string>

#include "engine/render/Canvas.h"

namespace engine {

class Scene;
class Node;
class PaintedCache;
struct View;

class SceneRenderer {
  public:
    // assetDir: where named pictures live (assets/<name>.png).
    explicit SceneRenderer(std::string assetDir);

    // Sets the view's window size to the canvas's pixel size, then draws; with `only`, just the
    // nodes it accepts (in their places: what lies behind the rest).
    void draw(const Scene& scene, View& view, Canvas& canvas, const std::function<bool(const Node&)>& only = {});

    struct Stats {
        int images = 0;
        int labels = 0;
        int particles = 0;
        int missingPictures = 0;
    };
    const Stats& lastFrame() const { return stats_; }

    // Pictures painted for a first draw are read from and written to it (none: painted every run).
    void setPaintedCache(PaintedCache* cache) { paintedCache_ = cache; }

    // The file a named picture resolves to, or "" when there is none.
    std::string picturePath(const std::string& name) const;

  private:
    std::string assetDir_;
    PaintedCache* paintedCache_ = nullptr;
    Stats stats_;
};

}  // namespace engine
