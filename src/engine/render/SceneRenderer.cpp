/*
 * Walks a scene in draw order and turns its visible nodes into textured quads on a canvas.
 * Geometry takes one path: a rectangle around the node's centre goes through the world matrix,
 * then through the View, to four screen points. For a node the clip is settled first, then its
 * image, particles and label are drawn in that order, so a label lies over its own node's picture.
 * Between nodes draw() carries the current clip and the frame's counters, and it takes textures
 * from the canvas by path or key. The view's window size has to be set before anything is mapped
 * to the screen.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/input/InputDispatcher.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleEmitter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// Rounds to the nearest step instead of cutting off, so 0.5 becomes 127.5 and then 128.
uint8_t byte(float v) {
    return uint8_t(std::lround(clamp01(v) * 255.f));
}
// The extra alpha multiplies the colour's own before rounding: 0.5 and 0.5 give 0.25, stored as
// 64.
Rgba rgba(Color c, float alpha = 1.f) {
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

// Holds references to the view and canvas of one draw() call, so it must not outlive that call.
struct Frame {
    const View& view;
    Canvas& canvas;
    PixelPoint screen(const Mat4& world, float x, float y) const {
        Vec3 w = world.transformPoint({x, y, 0});
        Vec2 s = view.worldToScreen({w.x, w.y});
        return {s.x, s.y};
    }
    // The local rectangle [x0, x1] × [y0, y1] on screen, corners BL, BR, TR, TL.
    PixelQuad quad(const Mat4& world, float x0, float y0, float x1, float y1) const {
        // Corners are transformed one by one, so a rotated node gives a rotated quad and not its
        // bounding box.
        return {screen(world, x0, y0), screen(world, x1, y0), screen(world, x1, y1), screen(world, x0, y1)};
    }
};

LineAlign lineAlign(TextAlign a) {
    switch (a) {
        case TextAlign::TopLeft:
        case TextAlign::Left:
        case TextAlign::BottomLeft:
            return LineAlign::Left;
        case TextAlign::TopRight:
        case TextAlign::Right:
        case TextAlign::BottomRight:
            return LineAlign::Right;
        // Top, Bottom and the middle alignment end here: horizontally all of them are centred.
        default:
            return LineAlign::Center;
    }
}
int verticalOf(TextAlign a) {  // 1 top, 0 middle, -1 bottom
    switch (a) {
        case TextAlign::TopLeft:
        case TextAlign::Top:
        case TextAlign::TopRight:
            return 1;
        case TextAlign::BottomLeft:
        case TextAlign::Bottom:
        case TextAlign::BottomRight:
            return -1;
        default:
            return 0;
    }
}

// The intersection of the screen boxes of every ScrollView viewport above the node.
std::optional<PixelRect> clipFor(const Node* node, const Frame& f) {
    // Empty means that no ScrollView lies above the node, which differs from a rectangle of zero
    // size, where nothing may show.
    std::optional<PixelRect> clip;
    // The walk starts at the parent, so a ScrollView's viewport limits its descendants but not the
    // picture on its own node.
    for (const Node* n = node->parent(); n; n = n->parent()) {
        if (!n->getComponent<ScrollView>()) continue;
        Vec2 sz = n->size();
        PixelQuad q = f.quad(n->worldMatrix(), -sz.x / 2, -sz.y / 2, sz.x / 2, sz.y / 2);
        // A clip is an axis-aligned rectangle, so a rotated viewport clips to the box around its
        // four corners.
        float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
        for (auto& p : q)
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        PixelRect r{int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1 - x0)),
                    int(std::ceil(y1 - y0))};
        if (clip) {
            int ax = std::max(clip->x, r.x), ay = std::max(clip->y, r.y);
            int bx = std::min(clip->x + clip->w, r.x + r.w), by = std::min(clip->y + clip->h, r.y + r.h);
            // Viewports that don't overlap must give an empty clip and not a negative size: 0..100
            // against 150..200 gives ax 150 and bx 100, so the width becomes 0.
            r = {ax, ay, std::max(0, bx - ax), std::max(0, by - ay)};
        }
        clip = r;
    }
    return clip;
}

// Looks for the opening text alone. A malformed tag also counts, which only costs the reuse of a
// texture, since the parser still decides what is coloured.
bool hasMarkup(const std::string& s) {
    return s.find("<color=") != std::string::npos;
}

// The first draw of pictures still to be painted: every one the frame shows is painted now,
// several at a time, instead of one after the other as the draw reaches them.
void paintShown(const Scene& scene, PaintedCache* cache) {
    // Uses the same alpha limit as draw(), so faded-out pictures aren't painted. The `only` filter
    // and the clips play no part here: the whole scene is visited.
    std::vector<Sprite*> shown;
    scene.visitDrawOrder([&](const DrawItem& item) {
        auto* image = item.node->getComponent<Image>();
        if (item.alpha > 0.001f && image && image->enabled() && image->sprite() && image->sprite()->waitsForPaint())
            shown.push_back(image->sprite().get());
    });
    paintAll(shown, cache);
}

}  // namespace

SceneRenderer::SceneRenderer(std::string assetDir) : assetDir_(std::move(assetDir)) {}

std::string SceneRenderer::picturePath(const std::string& name) const {
    namespace fs = std::filesystem;
    // With an error code, a path that can't be read counts as not found instead of throwing.
    std::error_code ec;
    // The first match wins, so a .png hides a .jpg of the same name. The empty extension comes
    // last and serves names that already carry one: "card.png" is tried as "card.png.png" and so
    // on before it matches as it stands.
    for (const char* ext : {".png", ".jpg", ".jpeg", ""}) {
        fs::path p = fs::path(assetDir_) / (name + ext);
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

void SceneRenderer::draw(const Scene& scene, View& view, Canvas& canvas,
                         const std::function<bool(const Node&)>& only) {
    stats_ = {};
    // Must come before scale() and before the first mapping to the screen, as both depend on the
    // window size.
    view.windowSize = {float(canvas.width()), float(canvas.height())};
    float s = view.scale();
    Frame f{view, canvas};
    canvas.clear({0, 0, 0, 255});
    // The whole window is drawn: screens fill the margins beside the design area themselves.
    const PixelRect stage{0, 0, canvas.width(), canvas.height()};
    // Empty stands for the whole stage, which is the clip set on the next line. The two have to
    // agree, or the comparison below would skip a needed change.
    std::optional<PixelRect> currentClip;
    canvas.setClip(stage);

    scene.visitDrawOrder([&](const DrawItem& item) {
        Node* n = item.node;
        // At an alpha of 0.001 even an opaque colour rounds to 0 (0.255 of 255), so nothing
        // visible is lost.
        if (item.alpha <= 0.001f || (only && !only(*n))) return;
        auto* image = n->getComponent<Image>();
        auto* label = n->getComponent<Label>();
        auto* particles = n->getComponent<ParticleEmitter>();
        // Nodes without anything to draw leave before clipFor(), which walks up all their
        // ancestors.
        if (!(image && image->enabled()) && !(label && label->enabled()) &&
            !(particles && particles->enabled()))
            return;

        std::optional<PixelRect> clip = clipFor(n, f);
        if (clip) {
            // A viewport can reach past the window, so its clip is cut to the stage, again with
            // sizes kept at 0 or more.
            int ax = std::max(clip->x, stage.x), ay = std::max(clip->y, stage.y);
            int bx = std::min(clip->x + clip->w, stage.x + stage.w),
                by = std::min(clip->y + clip->h, stage.y + stage.h);
            clip = PixelRect{ax, ay, std::max(0, bx - ax), std::max(0, by - ay)};
        }
        // The canvas is told only when the clip changes. The first test settles the case where
        // just one of them is set, so by the time the fields are compared both hold a value.
        if (clip.has_value() != currentClip.has_value() ||
            (clip && (clip->x != currentClip->x || clip->y != currentClip->y || clip->w != currentClip->w ||
                      clip->h != currentClip->h))) {
            canvas.setClip(clip ? *clip : stage);
            currentClip = clip;
        }

        Vec2 size = n->size();
        float hw = size.x / 2, hh = size.y / 2;

        if (image && image->enabled()) {
            // The button looks change this local copy and leave the image's own tint alone, so
            // they vanish as soon as the button's state changes back.
            Color tint = image->tint();
            if (auto* b = n->getComponent<Button>()) {  // pressed and disabled looks, as a tint
                // Darker but opaque: a see-through disabled card shows the cards under it.
                if (!b->interactable() && b->dimsWhenDisabled())
                    tint = {tint.r * 0.72f, tint.g * 0.72f, tint.b * 0.72f, tint.a};
                else if (b->interactable() && b->pressed())
                    tint = {tint.r * 0.78f, tint.g * 0.78f, tint.b * 0.78f, tint.a};
            }
            Rgba color = rgba(tint, item.alpha);
            // White is the starting texture: an image without a sprite becomes a plain rectangle
            // in its tint.
            TextureHandle tex = canvas.white();
            if (const auto& sp = image->sprite()) {
                TextureHandle t = kNoTexture;
                switch (sp->source()) {
                    case Sprite::Source::Asset: {
                        std::string path = picturePath(sp->name());
                        if (!path.empty()) t = canvas.fromFile(path);
                        break;
                    }
                    case Sprite::Source::Encoded:
                        // The prefix keeps encoded and raw pictures apart, and the sprite's
                        // address separates two sprites that share a name. The version goes along
                        // with the key so that changed content can be told from cached content.
                        t = canvas.fromEncoded(
                            "enc:" + sp->name() + std::to_string(reinterpret_cast<uintptr_t>(sp.get())),
                            sp->version(), sp->bytes());
                        break;
                    case Sprite::Source::Pixels:
                        // Has to run before the version, size and bytes are read for the upload,
                        // since painting is what fills them in.
                        if (sp->waitsForPaint()) paintShown(scene, paintedCache_);
                        t = canvas.fromPixels(
                            "px:" + sp->name() + std::to_string(reinterpret_cast<uintptr_t>(sp.get())),
                            sp->version(), int(sp->size().x), int(sp->size().y), sp->bytes());
                        break;
                }
                if (t != kNoTexture) {
                    tex = t;
                } else {
                    // A named picture without its file: a dark stand-in, so that white text on it stays readable.
                    ++stats_.missingPictures;
                    color = {uint8_t(color.r * 0.23f), uint8_t(color.g * 0.27f), uint8_t(color.b * 0.35f), color.a};
                }
            }
            float fill = image->fillAmount();
            switch (image->fillMethod()) {
                case FillMethod::None: {
                    const auto& sp = image->sprite();
                    // The white texture has no corners to protect, so a missing picture is drawn
                    // as one quad.
                    float border = sp && tex != canvas.white() ? sp->sliceBorder() : 0;
                    // Within one unit of the sprite's own size, nine parts would look the same as
                    // a single quad. Without a sprite this is true, so the size tests below don't
                    // touch a null pointer.
                    bool nativeSize =
                        !sp || (std::abs(size.x - sp->size().x) < 1 && std::abs(size.y - sp->size().y) < 1);
                    if (border <= 0 || nativeSize || sp->size().x <= 0 || sp->size().y <= 0) {
                        canvas.drawQuad(tex, f.quad(item.world, -hw, -hh, hw, hh), {}, color);
                        break;
                    }
                    // Nine parts: corners at their own size (shrunk to fit a small box), edges
                    // stretched along, the middle both ways.
                    float b = std::min({border, hw, hh});
                    // Texture borders use the full border even where the drawn corner shrinks. A
                    // 60×60 sprite with border 20 in a 200×30 box gets b = 15 while bu and bv stay
                    // 1/3, so the whole corner is squeezed in and not cropped.
                    float bu = border / sp->size().x, bv = border / sp->size().y;
                    const float xs[4] = {-hw, -hw + b, hw - b, hw};
                    // Local y points up while v grows downwards, so the rows run from the top edge
                    // to match vs. In the 200×30 box these are 15, 0, 0, -15.
                    const float ys[4] = {hh, hh - b, -hh + b, -hh};  // top to bottom
                    const float us[4] = {0, bu, 1 - bu, 1};
                    const float vs[4] = {0, bv, 1 - bv, 1};
                    // Parts without width or height are skipped, such as the middle row of that
                    // box, where both inner lines lie at 0.
                    for (int row = 0; row < 3; ++row)
                        for (int col = 0; col < 3; ++col)
                            if (xs[col + 1] > xs[col] && ys[row] > ys[row + 1])
                                canvas.drawQuad(tex, f.quad(item.world, xs[col], ys[row + 1], xs[col + 1], ys[row]),
                                                {us[col], vs[row], us[col + 1], vs[row + 1]}, color);
                    break;
                }
                // The quad and its u range shrink together, so the picture is uncovered from the
                // left and not squeezed: fill 0.25 on a width of 200 draws -100 to -50 with u from
                // 0 to 0.25.
                case FillMethod::Horizontal:
                    if (fill > 0)
                        canvas.drawQuad(tex, f.quad(item.world, -hw, -hh, -hw + size.x * fill, hh),
                                        {0, 0, fill, 1}, color);
                    break;
                // Grows from the bottom edge. As v runs downwards, a fill of 0.25 shows v from
                // 0.75 to 1, the lowest quarter of the picture.
                case FillMethod::Vertical:
                    if (fill > 0)
                        canvas.drawQuad(tex, f.quad(item.world, -hw, -hh, hw, -hh + size.y * fill),
                                        {0, 1 - fill, 1, 1}, color);
                    break;
                case FillMethod::Radial360:
                    canvas.drawRadial(tex, f.quad(item.world, -hw, -hh, hw, hh), fill, color);
                    break;
            }
            // Counts enabled images that were reached, including those whose fill of 0 drew
            // nothing.
            ++stats_.images;
        }

        if (particles && particles->enabled() && !particles->particles().empty()) {
            // The soft dot serves emitters without a sprite, with a sprite that isn't an asset, or
            // whose file can't be loaded. This fallback isn't counted as a missing picture.
            TextureHandle tex = canvas.softDot();
            if (particles->sprite && particles->sprite->source() == Sprite::Source::Asset) {
                std::string path = picturePath(particles->sprite->name());
                if (!path.empty()) {
                    TextureHandle t = canvas.fromFile(path);
                    if (t != kNoTexture) tex = t;
                }
            }
            // The emitter fades each particle's colour over its lifetime.
            for (const auto& p : particles->particles()) {
                // Size is the full width in the node's own units, so particles move, turn and
                // scale with their emitter.
                float r = p.size / 2;
                canvas.drawQuad(tex,
                                f.quad(item.world, p.position.x - r, p.position.y - r, p.position.x + r,
                                       p.position.y + r),
                                {}, rgba(p.color, item.alpha));
                ++stats_.particles;
            }
        }

        if (label && label->enabled() && !label->text().empty()) {
            TextStyle st;
            st.size = label->fontSize();
            st.align = lineAlign(label->alignment());
            st.rich = label->richText();
            // Given in design units, as the font size is; the scale goes to fromText() separately.
            // 0 turns wrapping off.
            st.wrapWidth = label->wrap() ? size.x : 0.f;
            Color c = label->color();
            // Plain text is drawn white and tinted, so a colour or fade tween reuses one texture.
            bool spans = st.rich && hasMarkup(label->text());
            // With colour spans the base colour is baked into the texture, as a tint would also
            // change the spans. Its alpha stays 255 there and goes into the modulation, so a fade
            // still reuses the texture.
            st.color = spans ? Rgba{byte(c.r), byte(c.g), byte(c.b), 255} : Rgba{255, 255, 255, 255};
            Rgba mod = spans ? Rgba{255, 255, 255, byte(c.a * item.alpha)} : rgba(c, item.alpha);
            int tw = 0, th = 0;
            TextureHandle t = canvas.fromText(label->text(), st, s, &tw, &th);
            if (t != kNoTexture) {
                // Text is rasterized at output resolution and brought back to design units here:
                // 300 pixels at scale 1.5 are 200 units, which the View scales up again to about
                // 300.
                float w = float(tw) / s, h = float(th) / s;
                float x0 = st.align == LineAlign::Left ? -hw : st.align == LineAlign::Right ? hw - w : -w / 2;
                int v = verticalOf(label->alignment());
                // The top edge follows from the vertical alignment: a text 20 high in a box 100
                // high starts at 50 for top, 10 for middle and -30 for bottom.
                float yTop = v > 0 ? hh : v < 0 ? -hh + h : h / 2;
                canvas.drawQuad(t, f.quad(item.world, x0, yTop - h, x0 + w, yTop), {}, mod);
                ++stats_.labels;
            }
        }
    });
    // Without this the clip of the last node drawn would stay set on the canvas.
    canvas.setClip(std::nullopt);
    canvas.endFrame();
}

}  // namespace engine
