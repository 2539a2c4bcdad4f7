#pragma once
// Drawing on an SDL renderer (a window's or a software one on a surface) in output pixels:
// textured quads with tint and alpha, partial fills, clipping, and cached textures for pictures
// and text. The scene renderer turns nodes into these calls.
//
// Decisions:
// - Text is rasterized at the output pixel scale and cached by (text, style, scale); a node's
//   own scale stretches the cached texture so a popup scaling in does not re-shape every frame.
// - Cache entries unused for kEvictAfterFrames frames are released at endFrame().
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/TextRenderer.h"

namespace engine {

using TextureHandle = int;
inline constexpr TextureHandle kNoTexture = -1;

struct PixelPoint {
    float x = 0, y = 0;
};
// Corners in output pixels (y down): bottom-left, bottom-right, top-right, top-left of the picture.
using PixelQuad = std::array<PixelPoint, 4>;

// Part of a texture, 0..1, v down.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Canvas {
  public:
    static constexpr int kEvictAfterFrames = 120;

    struct Impl;
    explicit Canvas(std::unique_ptr<Impl> impl);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const;
    int height() const;
    TextRenderer& text();

    void clear(Rgba color);
    void setClip(std::optional<PixelRect> clip);

    // --- textures (cached; a handle is valid until the next endFrame) ---
    TextureHandle white();
    TextureHandle softDot();  // round, soft-edged: the default particle
    // A picture file (PNG, JPEG); kNoTexture when it cannot be read.
    TextureHandle fromFile(const std::string& path);
    // Encoded bytes or RGBA pixels under a key; a new version replaces the texture.
    TextureHandle fromEncoded(const std::string& key, uint64_t version, const std::vector<uint8_t>& bytes);
    TextureHandle fromPixels(const std::string& key, uint64_t version, int w, int h,
                             const std::vector<uint8_t>& rgba);
    // Rendered text and its size in pixels; kNoTexture for empty text.
    TextureHandle fromText(std::string_view markup, const TextStyle& style, float scale, int* w, int* h);
    std::pair<int, int> textureSize(TextureHandle t) const;

    // --- drawing ---
    void drawQuad(TextureHandle t, const PixelQuad& quad, UvRect uv, Rgba color);
    // A plain colour over the quad (what drawQuad does for white()).
    void drawSolid(const PixelQuad& quad, Rgba color);
    // The quad filled clockwise from the top over fill (0..1) of a full turn.
    void drawRadial(TextureHandle t, const PixelQuad& quad, float fill, Rgba color);
    void fillRect(PixelRect r, Rgba color);

    // Releases cache entries left unused for a while; call once per frame after drawing.
    void endFrame();
    std::size_t cachedTextCount() const;
    std::size_t cachedPictureCount() const;

    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// A canvas over SDL's software renderer drawing into a memory surface: needs no display.
class OffscreenTarget {
  public:
    OffscreenTarget(int width, int height, TextRenderer& text);
    ~OffscreenTarget();
    bool ok() const;
    std::string error() const;
    Canvas& canvas();
    // Runs the queued drawing (SDL batches it until a flush).
    void flush();
    Bitmap snapshot() const;
    bool savePng(const std::string& path) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes a bitmap as PNG (through SDL_image).
bool saveBitmapPng(const Bitmap& bmp, const std::string& path);

}  // namespace engine
