/*
 * Draws pictures, text and filled shapes through an SDL renderer and caches the textures for them.
 * Files, encoded bytes, raw pixels and rendered text all become surfaces that Impl::store() turns
 * into textures; the caller gets a slot index as the handle. Two maps find handles by key, use()
 * stamps them with the current frame, and endFrame() drops those unused for too long, so it
 * belongs once after each frame's drawing. The offscreen target runs the same canvas over a plain
 * surface whose pixels can be copied out or saved.
 */
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/render/SdlCanvas.h"

namespace engine {

namespace {

// Copies the bitmap into a new surface, row by row because SDL may pad its rows (pitch can exceed
// width * 4). Null when SDL cannot make one. The caller owns the result; store() frees it.
SDL_Surface* surfaceFromBitmap(const Bitmap& b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, b.width, b.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < b.height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &b.pixels[size_t(y) * size_t(b.width)],
                    size_t(b.width) * 4);
    SDL_UnlockSurface(s);
    return s;
}

// A rectangle whose sides are rounded to whole pixels. SDL truncates a float rectangle's position
// and size on their own, so two pieces that meet at a fractional pixel (the nine parts of a
// button at a scale of 0.75) could leave a pixel of what is behind between them; rounded edges
// shared by both pieces meet exactly.
SDL_FRect onPixelEdges(float x0, float y0, float x1, float y1) {
    // Pieces from 10.4 to 20.5 and from 20.5 to 30.6 become 10 to 21 and 21 to 31: widths 11 and
    // 10, with no gap and no overlap.
    const float l = std::round(x0), t = std::round(y0), r = std::round(x1), b = std::round(y1);
    return {l, t, r - l, b - t};
}

SDL_Color sdl(Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

// The key must hold every value that changes the rendered pixels; a style field left out would
// make fromText() return a texture made for another style. The separator keeps markup that ends in
// digits apart from the size that follows.
std::string textKey(std::string_view markup, const TextStyle& s, float scale) {
    std::string k(markup);
    k += '\x1f';
    k += std::to_string(s.size) + '|' + std::to_string(s.bold) + '|' + std::to_string(int(s.align)) + '|' +
         std::to_string(s.rich) + '|' + std::to_string(s.wrapWidth) + '|' + std::to_string(s.lineSpacing) +
         '|' + std::to_string(scale) + '|' + std::to_string(s.color.r) + ',' + std::to_string(s.color.g) +
         ',' + std::to_string(s.color.b) + ',' + std::to_string(s.color.a);
    return k;
}

}  // namespace

Canvas::Impl::~Impl() {
    for (auto& e : textures)
        if (e.tex) SDL_DestroyTexture(e.tex);
}

// Takes over the surface and frees it whether or not the texture can be made. A null surface gives
// kNoTexture, so the loaders can pass on a failed decode unchecked.
TextureHandle Canvas::Impl::store(SDL_Surface* s, bool permanent) {
    if (!s) return kNoTexture;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    int sw = s->w, sh = s->h;
    SDL_FreeSurface(s);
    if (!t) return kNoTexture;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    TextureHandle handle;
    // Released slots are filled before the list grows. A handle is only an index, so one held past
    // its release can come to name another texture; fetch it again each frame rather than keep it.
    if (!freeSlots.empty()) {
        handle = freeSlots.back();
        freeSlots.pop_back();
    } else {
        handle = TextureHandle(textures.size());
        textures.emplace_back();
    }
    textures[size_t(handle)] = Entry{t, sw, sh, 0, frame, permanent};
    return handle;
}

// Out-of-range and already empty slots are ignored, so a slot cannot enter freeSlots twice and be
// handed to two textures.
void Canvas::Impl::release(TextureHandle h) {
    if (h < 0 || size_t(h) >= textures.size() || !textures[size_t(h)].tex) return;
    SDL_DestroyTexture(textures[size_t(h)].tex);
    textures[size_t(h)] = Entry{};
    freeSlots.push_back(h);
}

// The stamp is what keeps a cached texture from the sweep in endFrame(). An empty slot gives null,
// which the picture lookups take as a miss.
SDL_Texture* Canvas::Impl::use(TextureHandle h) {
    if (h < 0 || size_t(h) >= textures.size()) return nullptr;
    textures[size_t(h)].lastUsed = frame;
    return textures[size_t(h)].tex;
}

Canvas::Canvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Canvas::~Canvas() = default;

int Canvas::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return w;
}
int Canvas::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return h;
}
TextRenderer& Canvas::text() {
    return *impl_->text;
}

void Canvas::clear(Rgba c) {
    SDL_RenderSetClipRect(impl_->renderer, nullptr);
    SDL_SetRenderDrawColor(impl_->renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(impl_->renderer);
}

void Canvas::setClip(std::optional<PixelRect> clip) {
    if (!clip) {
        SDL_RenderSetClipRect(impl_->renderer, nullptr);
        return;
    }
    SDL_Rect r{clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
    SDL_RenderSetClipRect(impl_->renderer, &r);
}

// Made on first request and held in whiteTex, not in a cache map, so the sweep in endFrame() does
// not reach it. drawQuad() knows this handle and fills plainly instead of sampling it.
TextureHandle Canvas::white() {
    if (impl_->whiteTex == kNoTexture) {
        Bitmap b{4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu)};
        impl_->whiteTex = impl_->store(surfaceFromBitmap(b), true);
        if (impl_->whiteTex != kNoTexture)
            SDL_SetTextureScaleMode(impl_->use(impl_->whiteTex), SDL_ScaleModeNearest);
    }
    return impl_->whiteTex;
}

TextureHandle Canvas::softDot() {
    if (impl_->dotTex == kNoTexture) {
        constexpr int n = 32;
        Bitmap b{n, n, std::vector<uint32_t>(n * n, 0)};
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres are mapped to -1..1. Alpha is full up to two thirds of the radius
                // and falls to zero at the rim: x = 31, y = 15 lies 0.9693 from the centre, so
                // alpha is (1 - 0.9693) * 3 = 0.092, stored as 23.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float a = std::clamp((1.f - std::sqrt(dx * dx + dy * dy)) * 3.f, 0.f, 1.f);
                b.pixels[size_t(y * n + x)] = (uint32_t(a * 255) << 24) | 0xFFFFFF;
            }
        impl_->dotTex = impl_->store(surfaceFromBitmap(b), true);
    }
    return impl_->dotTex;
}

// A cached path is not read again, even if the file has changed, until its texture is evicted. A
// failed load is not remembered, so the next call tries the file again.
TextureHandle Canvas::fromFile(const std::string& path) {
    if (auto it = impl_->pictures.find(path); it != impl_->pictures.end() && impl_->use(it->second))
        return it->second;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return kNoTexture;
    TextureHandle h = impl_->store(s, false);
    if (h != kNoTexture) impl_->pictures[path] = h;
    return h;
}

// The caller must change version when the bytes change: the same key and version return the cached
// texture without a look at bytes. Another version frees the old texture before decoding, so bytes
// that fail to decode leave the key without a picture.
TextureHandle Canvas::fromEncoded(const std::string& key, uint64_t version,
                                  const std::vector<uint8_t>& bytes) {
    if (auto it = impl_->pictures.find(key); it != impl_->pictures.end()) {
        if (impl_->use(it->second) && impl_->textures[size_t(it->second)].version == version)
            return it->second;
        impl_->release(it->second);
        impl_->pictures.erase(it);
    }
    if (bytes.empty()) return kNoTexture;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    TextureHandle h = impl_->store(s, false);
    if (h != kNoTexture) {
        impl_->textures[size_t(h)].version = version;
        impl_->pictures[key] = h;
    }
    return h;
}

TextureHandle Canvas::fromPixels(const std::string& key, uint64_t version, int w, int h,
                                 const std::vector<uint8_t>& rgba) {
    if (auto it = impl_->pictures.find(key); it != impl_->pictures.end()) {
        if (impl_->use(it->second) && impl_->textures[size_t(it->second)].version == version)
            return it->second;
        impl_->release(it->second);
        impl_->pictures.erase(it);
    }
    if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) return kNoTexture;
    // src only borrows the caller's memory; the conversion gives store() a surface that owns its
    // pixels, in the layout the bitmaps use.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                          SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* copy = src ? SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (src) SDL_FreeSurface(src);
    TextureHandle t = impl_->store(copy, false);
    if (t != kNoTexture) {
        impl_->textures[size_t(t)].version = version;
        impl_->pictures[key] = t;
    }
    return t;
}

TextureHandle Canvas::fromText(std::string_view markup, const TextStyle& style, float scale, int* w, int* h) {
    std::string key = textKey(markup, style, scale);
    TextureHandle t = kNoTexture;
    if (auto it = impl_->texts.find(key); it != impl_->texts.end()) {
        t = it->second;
        impl_->use(t);
    } else {
        Bitmap b = impl_->text->render(markup, style, scale);
        if (b.width > 0 && b.height > 0) t = impl_->store(surfaceFromBitmap(b), false);
        // An empty text is remembered too, so it is not laid out again every frame.
        impl_->texts.emplace(std::move(key), t);
    }
    auto [tw, th] = textureSize(t);
    if (w) *w = tw;
    if (h) *h = th;
    return t;
}

std::pair<int, int> Canvas::textureSize(TextureHandle t) const {
    if (t < 0 || size_t(t) >= impl_->textures.size()) return {0, 0};
    return {impl_->textures[size_t(t)].w, impl_->textures[size_t(t)].h};
}

// Corners run bottom left, bottom right, top right, top left, with y pointing down. Their shape
// picks the path: a straight copy, a copy that SDL turns or flips, or triangles for other angles.
void Canvas::drawQuad(TextureHandle t, const PixelQuad& q, UvRect uv, Rgba color) {
    // whiteTex equals kNoTexture until white() has made it, so the second test keeps a missing
    // texture from being drawn as a solid box.
    if (t == impl_->whiteTex && t != kNoTexture) {
        drawSolid(q, color);
        return;
    }
    SDL_Texture* tex = impl_->use(t);
    if (!tex || color.a == 0) return;
    auto [tw, th] = textureSize(t);
    float ax = q[1].x - q[0].x, ay = q[1].y - q[0].y;  // along the bottom edge
    float bx = q[3].x - q[0].x, by = q[3].y - q[0].y;  // up the left edge
    float w = std::hypot(ax, ay), h = std::hypot(bx, by);
    if (w < 0.01f || h < 0.01f) return;
    bool upright = std::fabs(ay) < 0.01f && std::fabs(bx) < 0.01f && ax > 0 && by < 0;
    if (upright) {
        // An unrotated, unmirrored picture goes through the copy path (a plain blit at 1:1 size).
        SDL_Rect src{int(std::lround(uv.u0 * tw)), int(std::lround(uv.v0 * th)),
                     std::max(1, int(std::lround((uv.u1 - uv.u0) * tw))),
                     std::max(1, int(std::lround((uv.v1 - uv.v0) * th)))};
        // A picture at its own size (text) keeps it; a stretched one meets its neighbours exactly.
        SDL_FRect dst = std::fabs(w - float(src.w)) < 0.01f && std::fabs(h - float(src.h)) < 0.01f
                            ? SDL_FRect{std::round(q[3].x), std::round(q[3].y), w, h}
                            : onPixelEdges(q[3].x, q[3].y, q[3].x + w, q[3].y + h);
        SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex, color.a);
        SDL_RenderCopyF(impl_->renderer, tex, &src, &dst);
        return;
    }
    bool axisAligned =
        (std::fabs(ay) < 0.01f && std::fabs(bx) < 0.01f) || (std::fabs(ax) < 0.01f && std::fabs(by) < 0.01f);
    if (axisAligned) {
        // Quarter turns and mirror images: SDL's software triangles get these wrong, its rotated copy does
        // not.
        SDL_Rect src{int(std::lround(uv.u0 * tw)), int(std::lround(uv.v0 * th)),
                     std::max(1, int(std::lround((uv.u1 - uv.u0) * tw))),
                     std::max(1, int(std::lround((uv.v1 - uv.v0) * th)))};
        // SDL turns dst about its own centre, so dst is the unturned rectangle placed around the
        // quad's centre.
        float cx = (q[0].x + q[2].x) / 2, cy = (q[0].y + q[2].y) / 2;
        SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
        // Upright, 10 by 20: ax = 10, by = -20 gives -200, not mirrored. Flipped left to right: ax
        // = -10, by = -20 gives 200 and an angle of 180; a vertical flip turned by 180 degrees is
        // that mirror image.
        bool mirrored = ax * by - ay * bx > 0;  // y is down: an unmirrored quad turns negatively
        double angle = std::atan2(ay, ax) * 180.0 / M_PI;
        SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex, color.a);
        SDL_RenderCopyExF(impl_->renderer, tex, &src, &dst, angle, nullptr,
                          mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        return;
    }
    // Turned by any other angle: two textured triangles (in software cheaper than a rotated copy).
    SDL_Color c = sdl(color);
    SDL_Vertex v[4] = {
        {{q[0].x, q[0].y}, c, {uv.u0, uv.v1}},
        {{q[1].x, q[1].y}, c, {uv.u1, uv.v1}},
        {{q[2].x, q[2].y}, c, {uv.u1, uv.v0}},
        {{q[3].x, q[3].y}, c, {uv.u0, uv.v0}},
    };
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    // The colour travels in the vertices here, so the tint that an earlier copy may have left on
    // the texture is set back to neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderGeometry(impl_->renderer, tex, v, 4, idx, 6);
}

void Canvas::drawSolid(const PixelQuad& q, Rgba color) {
    if (color.a == 0) return;
    // Opaque colours need no blending. The mode also governs the untextured triangles below, so it
    // is set before the paths part.
    SDL_SetRenderDrawBlendMode(impl_->renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(impl_->renderer, color.r, color.g, color.b, color.a);
    bool axisAligned = std::fabs(q[0].y - q[1].y) < 0.01f && std::fabs(q[0].x - q[3].x) < 0.01f;
    if (axisAligned) {
        // A plain fill is far cheaper in software than stretching a texture.
        float x0 = std::min(q[0].x, q[1].x), x1 = std::max(q[0].x, q[1].x);
        float y0 = std::min(q[0].y, q[3].y), y1 = std::max(q[0].y, q[3].y);
        SDL_FRect r = onPixelEdges(x0, y0, x1, y1);
        SDL_RenderFillRectF(impl_->renderer, &r);
        return;
    }
    SDL_Color c = sdl(color);
    SDL_Vertex v[4] = {{{q[0].x, q[0].y}, c, {0, 0}},
                       {{q[1].x, q[1].y}, c, {0, 0}},
                       {{q[2].x, q[2].y}, c, {0, 0}},
                       {{q[3].x, q[3].y}, c, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(impl_->renderer, nullptr, v, 4, idx, 6);
}

// Shows the part of the picture swept clockwise from the top. A fill of 0.25 ends at 90 degrees:
// the rim points are (0.5, 1), the corner (1, 1) and (1, 0.5), and two triangles from the centre
// cover the top right quarter.
void Canvas::drawRadial(TextureHandle t, const PixelQuad& q, float fill, Rgba color) {
    fill = std::clamp(fill, 0.f, 1.f);
    SDL_Texture* tex = impl_->use(t);
    if (!tex || fill <= 0 || color.a == 0) return;
    if (fill >= 1) {
        drawQuad(t, q, {}, color);
        return;
    }
    // A fan from the centre; breaks at the corners keep every edge on the rectangle's border.
    auto at = [&](float u, float w) {  // u: 0 left..1 right, w: 0 bottom..1 top
        return SDL_FPoint{q[0].x + (q[1].x - q[0].x) * u + (q[3].x - q[0].x) * w,
                          q[0].y + (q[1].y - q[0].y) * u + (q[3].y - q[0].y) * w};
    };
    SDL_Color c = sdl(color);
    std::vector<SDL_Vertex> v;
    auto push = [&](float u, float w) { v.push_back({at(u, w), c, {u, 1 - w}}); };
    push(0.5f, 0.5f);
    float end = fill * 360.f;
    std::vector<float> angles{0.f};
    for (float a : {45.f, 135.f, 225.f, 315.f})
        if (a < end) angles.push_back(a);
    angles.push_back(end);
    for (float deg : angles) {
        float r = deg * float(M_PI) / 180.f;
        float dx = std::sin(r), dy = std::cos(r);
        // Stretches the direction until its longer side is 0.5, which lands on the border: at 45
        // degrees both sides are 0.707, s is 0.707 and the point is the corner itself.
        float s = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        push(0.5f + dx * s, 0.5f + dy * s);
    }
    std::vector<int> idx;
    for (int i = 1; i + 1 < int(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderGeometry(impl_->renderer, tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void Canvas::fillRect(PixelRect r, Rgba c) {
    SDL_SetRenderDrawBlendMode(impl_->renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(impl_->renderer, c.r, c.g, c.b, c.a);
    SDL_Rect rr{r.x, r.y, r.w, r.h};
    SDL_RenderFillRect(impl_->renderer, &rr);
}

void Canvas::endFrame() {
    auto& I = *impl_;
    // The test avoids unsigned wrap-around in the first frames. With N for kEvictAfterFrames, a
    // texture last used in frame 10 survives the end of frame 10 + N and goes at the end of frame
    // 11 + N.
    uint64_t limit = I.frame > uint64_t(kEvictAfterFrames) ? I.frame - kEvictAfterFrames : 0;
    auto sweep = [&](std::unordered_map<std::string, TextureHandle>& map, bool keepEmpty) {
        for (auto it = map.begin(); it != map.end();) {
            TextureHandle h = it->second;
            // kNoTexture is tested first because it has no slot to read. Such an entry has no age
            // either, so keepEmpty alone decides whether it stays.
            bool stale = h == kNoTexture ? !keepEmpty : I.textures[size_t(h)].lastUsed < limit;
            if (stale) {
                I.release(h);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(I.texts, true);
    sweep(I.pictures, false);
    ++I.frame;
}

std::size_t Canvas::cachedTextCount() const {
    return impl_->texts.size();
}
std::size_t Canvas::cachedPictureCount() const {
    return impl_->pictures.size();
}

// --- offscreen ---

struct OffscreenTarget::Impl {
    SDL_Surface* surface = nullptr;
    std::unique_ptr<Canvas> canvas;
    std::string error;
};

// On failure the canvas stays null, ok() is false and error() holds SDL's message; canvas() may be
// called only when ok() is true. The text renderer is kept by pointer and must outlive the canvas.
OffscreenTarget::OffscreenTarget(int width, int height, TextRenderer& text)
    : impl_(std::make_unique<Impl>()) {
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl_->surface) {
        impl_->error = SDL_GetError();
        return;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!r) {
        impl_->error = SDL_GetError();
        return;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    impl_->canvas = std::make_unique<Canvas>(std::make_unique<Canvas::Impl>(r, &text));
}

OffscreenTarget::~OffscreenTarget() {
    // Fetched first, since the pointer lives inside the canvas. The surface goes last, as the
    // renderer draws into it.
    SDL_Renderer* r = impl_->canvas ? impl_->canvas->impl().renderer : nullptr;
    impl_->canvas.reset();  // textures go before their renderer
    if (r) SDL_DestroyRenderer(r);
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
}

bool OffscreenTarget::ok() const {
    return impl_->canvas != nullptr;
}
std::string OffscreenTarget::error() const {
    return impl_->error;
}
Canvas& OffscreenTarget::canvas() {
    return *impl_->canvas;
}

void OffscreenTarget::flush() {
    if (impl_->canvas) SDL_RenderFlush(impl_->canvas->impl().renderer);
}

Bitmap OffscreenTarget::snapshot() const {
    Bitmap b;
    SDL_Surface* s = impl_->surface;
    if (!s) return b;
    // SDL queues draw calls, so drawing not yet flushed would be missing from the copy.
    if (impl_->canvas) SDL_RenderFlush(impl_->canvas->impl().renderer);
    b.width = s->w;
    b.height = s->h;
    b.pixels.resize(size_t(s->w) * size_t(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&b.pixels[size_t(y) * size_t(s->w)], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    size_t(s->w) * 4);
    SDL_UnlockSurface(s);
    return b;
}

bool OffscreenTarget::savePng(const std::string& path) const {
    return saveBitmapPng(snapshot(), path);
}

// False for an empty bitmap, a failed encode or a failed rename; the file at path is then left as
// it was.
bool saveBitmapPng(const Bitmap& bmp, const std::string& path) {
    if (bmp.width <= 0 || bmp.height <= 0) return false;
    SDL_Surface* s = surfaceFromBitmap(bmp);
    if (!s) return false;
    // Written next to the target and renamed, so a reader never sees half a file.
    std::string tmp = path + ".tmp";
    bool ok = IMG_SavePNG(s, tmp.c_str()) == 0 && std::rename(tmp.c_str(), path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
