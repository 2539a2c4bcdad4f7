#pragma once
// Picture handles. The engine knows a picture's name and size; the renderer loads the pixels:
// a named picture from the assets (assets/<name>.png), an encoded one from its bytes (a
// download), or raw RGBA pixels (a camera frame) whose version counts each change.
//
// Decision: pictures drawn by code (the card faces, the interface art) are painted on the first
// use of their pixels, usually their first draw, not when they are made: a headless run, which
// draws nothing, paints nothing, and a screen pays only for what it shows. Their painters are
// pure functions of what they captured, so many can be painted at once on several threads
// (paintAll), and the pixels can be dropped and painted again later (releasePainted). A painter's
// pixels are a function of its paint key (the name unless the painter says more, as the faces'
// ink set does) and size, which is what lets PaintedCache keep them between runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class PaintedCache;

class Sprite {
  public:
    enum class Source { Asset, Encoded, Pixels };

    static std::shared_ptr<Sprite> asset(std::string name, Vec2 size);
    // PNG or JPEG bytes; the size is read from the header when it can be.
    static std::shared_ptr<Sprite> encoded(std::string name, std::vector<std::uint8_t> bytes);
    static std::shared_ptr<Sprite> pixels(std::string name, int width, int height,
                                          std::vector<std::uint8_t> rgba);
    // RGBA pixels of width x height, made by `paint` when they are first asked for.
    using Painter = std::function<std::vector<std::uint8_t>()>;
    static std::shared_ptr<Sprite> painted(std::string name, int width, int height, Painter paint);

    const std::string& name() const { return name_; }
    Vec2 size() const { return size_; }
    Source source() const { return source_; }
    // Encoded bytes or RGBA; a painted picture is painted here when it still waits for it.
    // NOTE: main thread only (painting fills the pixels in).
    const std::vector<std::uint8_t>& bytes() const {
        if (waitsForPaint()) paintNow();
        return bytes_;
    }
    std::uint64_t version() const { return version_; }
    void setPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // A new painter: the picture is painted again, by it, on its next use (a new version).
    // paintKey names what it paints when that is more than the name (empty: the name).
    void setPainter(int width, int height, Painter paint, std::string paintKey = {});
    const std::string& paintKey() const { return paintKey_.empty() ? name_ : paintKey_; }
    // Made by a painter and not painted since it was made or released.
    bool waitsForPaint() const { return painter_ && !paintedNow_; }
    bool hasPainter() const { return static_cast<bool>(painter_); }
    // Drops the pixels of a painted picture; its next use paints it again, the same.
    void releasePixels();
    // Picture pixels at each edge kept unstretched when the picture is drawn larger or smaller
    // (rounded corners of panels and buttons); 0 stretches the whole picture.
    float sliceBorder() const { return sliceBorder_; }
    void setSliceBorder(float pixels) { sliceBorder_ = pixels; }

  private:
    friend void paintAll(const std::vector<Sprite*>& sprites, PaintedCache* cache);
    void paintNow() const;
    std::string name_;
    Vec2 size_;
    Source source_ = Source::Asset;
    mutable std::vector<std::uint8_t> bytes_;
    std::uint64_t version_ = 0;
    float sliceBorder_ = 0;
    Painter painter_;
    std::string paintKey_;
    mutable bool paintedNow_ = false;
};
using SpriteRef = std::shared_ptr<Sprite>;

// Paints those of the pictures that wait for it, on several threads when there are many; with a
// cache, pictures found there are read instead, and those painted are written to it.
void paintAll(const std::vector<Sprite*>& sprites, PaintedCache* cache = nullptr);

// Width and height of a PNG or JPEG from its header; nothing for anything else.
std::optional<Vec2> pictureSize(const std::vector<std::uint8_t>& bytes);

// Named pictures of the assets folder, made once and shared.
class SpriteCatalog {
  public:
    explicit SpriteCatalog(std::string assetDir) : assetDir_(std::move(assetDir)) {}
    // The picture assets/<name>.png; a missing file gives a picture of size 0 (and a log line once).
    SpriteRef get(const std::string& name);
    // Registers a picture made by code (generated card faces, tests) under its name.
    void add(SpriteRef sprite);
    bool has(const std::string& name) const { return sprites_.count(name) != 0; }
    const std::string& assetDir() const { return assetDir_; }
    // The pictures made by painters: paints every one that waits (the start-up painting of old),
    // drops their pixels again, and counts those painted.
    void paintAll();
    void releasePainted();
    std::size_t paintedCount() const;

  private:
    std::string assetDir_;
    std::unordered_map<std::string, SpriteRef> sprites_;
};

}  // namespace engine
