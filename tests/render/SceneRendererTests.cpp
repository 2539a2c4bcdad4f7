// The node tree drawn offscreen at real output sizes: transforms, scale zero, tint, group alpha,
// fills, particles, labels, clipping, the margins beside the design area.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/render/Canvas.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/ScreenEdges.h"
#include "engine/scene/Widgets.h"

using namespace engine;

namespace {

// Builds small node trees in code, draws them into an offscreen bitmap and compares chosen pixels
// with colours worked out by hand. Each test makes its own RenderWorld, adds nodes under its root,
// draws, and reads the result through rgbAt, usually with px and py turning canvas units into
// pixels. Time passes only when a test steps the engine, so a test that needs a step takes it
// before drawing. The text renderer is shared by the whole file, so its rasterize count means
// something only as a difference.
TextRenderer& text() {
    static TextRenderer r;
    return r;
}

// An engine over a temporary folder and in-memory preferences, with a renderer beside it. A fresh
// one in each test keeps nodes from leaking into the next.
class RenderWorld {
  public:
    RenderWorld() : folders_(Folders::temporary("render-test")) {
        EngineServices s;
        s.folders = folders_;
        s.preferences = std::make_unique<MemoryPreferences>();
        s.phone = std::make_unique<RecordingPhoneBridge>();
        engine_ = std::make_unique<Engine>(std::move(s));
    }
    // The engine goes first. Members are destroyed only after this body ends, so without the reset
    // the folder would be removed under a living engine.
    ~RenderWorld() {
        engine_.reset();
        folders_.removeAll();
    }
    Engine& engine() { return *engine_; }
    Node* root() { return engine_->root(); }

    // A solid rectangle: an Image without a picture draws its tint.
    Node* box(Node* parent, const char* name, Vec3 pos, Vec2 size, Color tint) {
        Node* n = parent->createChild(name);
        n->setLocalPosition(pos);
        n->setSize(size);
        n->addComponent<Image>()->setTint(tint);
        return n;
    }

    // Makes a new target on each call, so a second draw shows only the tree's present state. It
    // does not step the engine. The default size is the one px and py assume.
    Bitmap draw(int w = 1280, int h = 720) {
        OffscreenTarget target(w, h, text());
        EXPECT_TRUE(target.ok()) << target.error();
        renderer.draw(engine_->scene(), engine_->view(), target.canvas());
        return target.snapshot();
    }

    SceneRenderer renderer{CARDGAME_ASSET_DIR};

  private:
    Folders folders_;
    std::unique_ptr<Engine> engine_;
};

// Drops the alpha byte, leaving 0xRRGGBB. Zero then stands for "nothing drawn", which is why the
// tests avoid black nodes.
uint32_t rgbAt(const Bitmap& b, int x, int y) {
    return b.at(x, y) & 0xFFFFFF;
}
// Canvas units (origin at the centre, y up) to pixels of a 1280×720 output.
int px(float x) {
    // Holds only where one unit is one pixel: px(-300) is 340. Tests at other output sizes give
    // their pixels directly.
    return int(640 + x);
}
// The flip makes a higher y a smaller row: py(100) is 260 and py(-100) is 460, so row loops start
// from the positive y.
int py(float y) {
    return int(360 - y);
}

}  // namespace

TEST(SceneRenderer, PlacesRotatesAndScalesNodesInCanvasUnits) {
    RenderWorld w;
    // Covers x 150 to 250 and y 75 to 125, so the sample at 245, 120 is inside and the one at 255
    // is outside.
    w.box(w.root(), "Red", {200, 100, 0}, {100, 50}, Color::red());
    Node* bar = w.box(w.root(), "Bar", {-300, 0, 0}, {200, 20}, Color::green());
    bar->setLocalEulerAngles({0, 0, 90});  // now tall and thin
    Node* parent = w.root()->createChild("Scaled");
    parent->setLocalPosition({0, -200, 0});
    parent->setLocalScale({2, 2, 1});
    // The parent's scale applies to the offset as well as the size: 50 × 2 = 100, and 20 × 2 = 40.
    // The box ends at x = 120, between the samples at 118 and 125.
    w.box(parent, "Child", {50, 0, 0}, {20, 20}, Color::blue());  // lands at x = 100, 40 wide

    Bitmap b = w.draw();
    EXPECT_EQ(rgbAt(b, px(200), py(100)), 0xFF0000u);
    EXPECT_EQ(rgbAt(b, px(245), py(120)), 0xFF0000u);
    EXPECT_EQ(rgbAt(b, px(255), py(100)), 0u);
    EXPECT_EQ(rgbAt(b, px(-300), py(80)), 0x00FF00u);
    EXPECT_EQ(rgbAt(b, px(-220), py(0)), 0u);
    EXPECT_EQ(rgbAt(b, px(100), py(-200)), 0x0000FFu);
    EXPECT_EQ(rgbAt(b, px(118), py(-218)), 0x0000FFu);
    EXPECT_EQ(rgbAt(b, px(125), py(-200)), 0u);
}

TEST(SceneRenderer, ScaleZeroDrawsAndHitsNothingBelowIt) {
    RenderWorld w;
    Node* screen = w.box(w.root(), "Hidden", {0, 0, 0}, {400, 400}, Color::red());
    Node* child = w.box(screen, "Child", {0, 0, 0}, {100, 100}, Color::green());
    // The child keeps its own scale of 1, so it can vanish only through its parent's zero.
    screen->setLocalScale({0, 0, 0});
    Bitmap b = w.draw();
    EXPECT_EQ(rgbAt(b, px(0), py(0)), 0u);
    EXPECT_EQ(w.engine().input().hitTest({640, 360}), nullptr);
    screen->setLocalScale({1, 1, 1});
    b = w.draw();
    EXPECT_EQ(rgbAt(b, px(0), py(0)), 0x00FF00u);
    EXPECT_EQ(rgbAt(b, px(150), py(0)), 0xFF0000u);
    // Both boxes lie under this point. The child wins, matching the green pixel drawn over the
    // red.
    EXPECT_EQ(w.engine().input().hitTest({640, 360}), child);
}

TEST(SceneRenderer, TintAndGroupAlphaMultiplyDownTheTree) {
    RenderWorld w;
    Node* group = w.root()->createChild("Group");
    group->addComponent<GroupOpacity>()->setAlpha(0.5f);
    Node* inner = group->createChild("Inner");
    // Nested groups multiply: 0.5 × 0.5 = 0.25, so white over black gives about 64, against 128
    // for the box in the outer group alone.
    inner->addComponent<GroupOpacity>()->setAlpha(0.5f);
    w.box(group, "Half", {-100, 0, 0}, {50, 50}, Color::white());
    w.box(inner, "Quarter", {100, 0, 0}, {50, 50}, Color::white());
    w.box(w.root(), "Tinted", {0, 200, 0}, {50, 50}, Color{1, 0.5f, 0, 1});
    Bitmap b = w.draw();
    EXPECT_NEAR(int(b.at(px(-100), py(0)) & 0xFF), 128, 3);
    EXPECT_NEAR(int(b.at(px(100), py(0)) & 0xFF), 64, 3);
    // Green is the second byte and red the third. A tint of 0.5 gives about 128; the tolerance of
    // 3 leaves room for rounding.
    EXPECT_NEAR(int((b.at(px(0), py(200)) >> 8) & 0xFF), 128, 3);
    EXPECT_EQ(int((b.at(px(0), py(200)) >> 16) & 0xFF), 255);
}

TEST(SceneRenderer, RadialAndHorizontalFillsOfImages) {
    RenderWorld w;
    Node* ring = w.box(w.root(), "Ring", {-300, 0, 0}, {200, 200}, Color::white());
    ring->getComponent<Image>()->setFillMethod(FillMethod::Radial360);
    // A quarter of the circle, running clockwise from the top: only the top right quadrant is lit.
    ring->getComponent<Image>()->setFillAmount(0.25f);
    Node* bar = w.box(w.root(), "Bar", {300, 0, 0}, {200, 40}, Color::white());
    bar->getComponent<Image>()->setFillMethod(FillMethod::Horizontal);
    // The bar spans x 200 to 400, so half a fill ends at 300, between the samples at 250 and 350.
    bar->getComponent<Image>()->setFillAmount(0.5f);
    Bitmap b = w.draw();
    EXPECT_EQ(rgbAt(b, px(-300 + 50), py(50)), 0xFFFFFFu);  // top right: filled
    EXPECT_EQ(rgbAt(b, px(-300 - 50), py(50)), 0u);         // top left: not yet
    EXPECT_EQ(rgbAt(b, px(-300 + 50), py(-50)), 0u);        // bottom right: not yet
    EXPECT_EQ(rgbAt(b, px(300 - 50), py(0)), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(b, px(300 + 50), py(0)), 0u);
}

TEST(SceneRenderer, DrawsPicturesFromPixelsAndLiveParticles) {
    RenderWorld w;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 4 * 4; ++i) rgba.insert(rgba.end(), {0, 0, 255, 255});
    Node* pic = w.root()->createChild("Picture");
    pic->setSize({64, 64});
    pic->addComponent<Image>(Sprite::pixels("generated", 4, 4, rgba));
    Node* fx = w.root()->createChild("Sparks");
    fx->setLocalPosition({300, 0, 0});
    auto* emitter = fx->addComponent<ParticleEmitter>();
    emitter->emit(12);
    // Moves the new particles on a little before they are drawn; draw() alone would not.
    w.engine().step(0.05);
    Bitmap b = w.draw();
    EXPECT_EQ(rgbAt(b, px(0), py(0)), 0x0000FFu);
    EXPECT_EQ(w.renderer.lastFrame().particles, 12);
    // Counts lit pixels in a 200-unit square around the emitter, clear of the picture, which ends
    // at x = 32. More than 240 means over 20 for each of the 12 particles.
    int lit = 0;
    for (int y = py(100); y < py(-100); ++y)
        for (int x = px(200); x < px(400); ++x) lit += rgbAt(b, x, y) != 0;
    EXPECT_GT(lit, 12 * 20);
    emitter->clear();
    b = w.draw();
    EXPECT_EQ(w.renderer.lastFrame().particles, 0);
}

TEST(SceneRenderer, LabelsDrawShapedTextOnceAcrossFrames) {
    RenderWorld w;
    Node* n = w.root()->createChild("Title");
    n->setSize({600, 80});
    auto* label = n->addComponent<Label>("ਸਤ ਸ੍ਰੀ ਅਕਾਲ <color=#FF0000>नमस्ते</color>");
    label->setRichText(true);
    label->setFontSize(40);
    OffscreenTarget target(1280, 720, text());
    // Read before the first draw, so that the one rasterization allowed for all five frames is
    // counted.
    int before = text().rasterizeCount();
    for (int frame = 0; frame < 5; ++frame) {
        // Alpha climbs from 0.2 to 1 on the last frame. The snapshot needs that full alpha, since
        // the loops below count only pure white and pure red.
        label->setColor(Color{1, 1, 1, 0.2f * float(frame + 1)});  // a fade does not re-shape
        w.renderer.draw(w.engine().scene(), w.engine().view(), target.canvas());
    }
    EXPECT_EQ(text().rasterizeCount() - before, 1);
    Bitmap b = target.snapshot();
    int white = 0, red = 0;
    for (int y = py(40); y < py(-40); ++y)
        for (int x = px(-300); x < px(300); ++x) {
            uint32_t c = rgbAt(b, x, y);
            white += c == 0xFFFFFFu;
            red += c == 0xFF0000u;
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(red, 50);
    // New text must be rasterized again, which shows that the reuse above depends on the text.
    label->setText("changed");
    w.renderer.draw(w.engine().scene(), w.engine().view(), target.canvas());
    EXPECT_EQ(text().rasterizeCount() - before, 2);
}

TEST(SceneRenderer, ScrollViewClipsItsContent) {
    RenderWorld w;
    Node* view = w.root()->createChild("List");
    view->setSize({200, 200});
    auto* scroll = view->addComponent<ScrollView>();
    // Three times as wide and high as the view, so without clipping it would reach the samples 150
    // units out, beyond the view's edge at 100.
    w.box(scroll->content(), "Row", {0, 0, 0}, {600, 600}, Color::white());
    Bitmap b = w.draw();
    EXPECT_EQ(rgbAt(b, px(0), py(0)), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(b, px(150), py(0)), 0u);
    EXPECT_EQ(rgbAt(b, px(0), py(150)), 0u);
}

TEST(SceneRenderer, DrawsBesideTheDesignAreaOnAWidePhone) {
    RenderWorld w;
    w.box(w.root(), "Background", {0, 0, 0}, {4000, 4000}, Color::white());
    w.box(w.root(), "Corner", {-630, 350, 0}, {20, 20}, Color::red());
    Bitmap b = w.draw(2340, 1080);  // scale 1.5: the 1920×1080 design area with 210 pixels either side
    // The left margin is columns 0 to 209 and the right one starts at 2130, so both samples lie
    // outside the design area.
    EXPECT_EQ(rgbAt(b, 100, 540), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(b, 2300, 540), 0xFFFFFFu);
    // The box touches the design area's top left corner and is 20 × 1.5 = 30 pixels wide: 15 in is
    // red, 35 in is backdrop again.
    EXPECT_EQ(rgbAt(b, 210 + 15, 15), 0xFF0000u);
    EXPECT_EQ(rgbAt(b, 210 + 35, 15), 0xFFFFFFu);
    // The pointer maps through the same view: the red corner is under its pixels.
    EXPECT_EQ(w.engine().input().hitTest({210 + 15, 15})->name(), "Corner");
}

// A backdrop that fills the screen reaches the real edges of a wide and of a narrow window; a
// corner button anchored to the top left keeps its 10-unit distance to them.
TEST(SceneRenderer, FilledBackdropAndAnchoredCornerFollowTheWindowsShape) {
    struct Case {
        int w, h;
        // At 2340×1080 the scale is 1.5: the middle is 20 units from the left and 10 from the top,
        // so 30 and 15 pixels. At 960×960 the scale is 960 / 1280 = 0.75, giving 15 and 7.5, cut
        // to 7.
        int cornerX, cornerY;  // where the anchored corner's middle lands, in pixels
    };
    for (Case c : {Case{2340, 1080, 30, 15}, Case{960, 960, 15, 7}}) {
        RenderWorld w;
        // Set before the step, so that the step already works with this window's shape.
        w.engine().view().windowSize = {float(c.w), float(c.h)};
        Node* backdrop = w.box(w.root(), "Backdrop", {0, 0, 0}, {1280, 720}, Color::white());
        backdrop->addComponent<FillScreen>();
        Node* corner = w.box(w.root(), "Corner", {-620, 350, 0}, {20, 20}, Color::red());
        corner->addComponent<EdgeAnchor>()->setSides(-1, 1);
        w.engine().step(1.0 / 60);
        Bitmap b = w.draw(c.w, c.h);
        // The four extreme pixels. At its own 1280×720 the backdrop would leave 210 pixels bare on
        // two opposite sides in either case.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{c.w - 1, c.h - 1}, std::pair{c.w - 1, 0}, std::pair{0, c.h - 1}})
            EXPECT_NE(rgbAt(b, x, y), 0u) << c.w << "x" << c.h << " at " << x << "," << y;
        EXPECT_EQ(rgbAt(b, c.cornerX, c.cornerY), 0xFF0000u) << c.w << "x" << c.h;
    }
}

namespace {

// A 20×20 picture: a red frame 5 pixels wide around white.
SpriteRef framedPicture(const char* name) {
    // Starts as opaque white; clearing green and blue in the outer 5 pixels turns them red. This
    // local px hides the function of the same name.
    std::vector<uint8_t> px(20 * 20 * 4, 255);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (x < 5 || y < 5 || x >= 15 || y >= 15) px[size_t(y * 20 + x) * 4 + 1] = px[size_t(y * 20 + x) * 4 + 2] = 0;
    return Sprite::pixels(name, 20, 20, std::move(px));
}

}  // namespace

TEST(SceneRenderer, ASlicedPictureKeepsItsBorderAtItsOwnSizeWhenStretched) {
    for (bool sliced : {true, false}) {
        RenderWorld w;
        SpriteRef picture = framedPicture(sliced ? "framed-sliced" : "framed");
        if (sliced) picture->setSliceBorder(5);
        Node* n = w.root()->createChild("Panel");
        n->setSize({400, 200});  // 1280×720 output: x 440..840, y 260..460
        n->addComponent<Image>(picture);
        Bitmap b = w.draw();
        EXPECT_EQ(rgbAt(b, 442, 360), 0xFF0000u) << sliced;  // the frame's left edge
        EXPECT_EQ(rgbAt(b, 640, 262), 0xFF0000u) << sliced;  // its top edge
        EXPECT_EQ(rgbAt(b, 640, 360), 0xFFFFFFu) << sliced;  // the middle
        // 15 units in: inside the frame when sliced, still in the 20× stretched frame when not.
        EXPECT_EQ(rgbAt(b, 455, 360), sliced ? 0xFFFFFFu : 0xFF0000u) << sliced;
        // The height is stretched only 10×, so the unsliced top frame is 50 pixels deep and still
        // covers this sample, 15 below the edge at 260.
        EXPECT_EQ(rgbAt(b, 640, 275), sliced ? 0xFFFFFFu : 0xFF0000u) << sliced;
    }
}
