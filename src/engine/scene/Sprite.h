#pragma once
// Picture handles. The engine knows a picture's name and size; the renderer loads the pixels:
// a named picture from the assets (assets/<name>.png), an encoded one from its bytes (a
// download), or raw RGBA pixels (a camera frame) whose version counts each change.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Sprite {
  public:
    enum class Source { Asset, Encoded, Pixels };

    static std::shared_ptr<Sprite> asset(std::string name, Vec2 size);
    // PNG or JPEG bytes; the size is read from the header when it can be.
    static std::shared_ptr<Sprite> encoded(std::string name, std::vector<std::uint8_t> bytes);
    static std::shared_ptr<Sprite> pixels(std::string name, int width, int height,
                                          std::vector<std::uint8_t> rgba);

    const std::string& name() const { return name_; }
    Vec2 size() const { return size_; }
    Source source() const { return source_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }  // encoded bytes or RGBA
    std::uint64_t version() const { return version_; }
    void setPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Picture pixels at each edge kept unstretched when the picture is drawn larger or smaller
    // (rounded corners of panels and buttons); 0 stretches the whole picture.
    float sliceBorder() const { return sliceBorder_; }
    void setSliceBorder(float pixels) { sliceBorder_ = pixels; }

  private:
    std::string name_;
    Vec2 size_;
    Source source_ = Source::Asset;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t version_ = 0;
    float sliceBorder_ = 0;
};
using SpriteRef = std::shared_ptr<Sprite>;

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

  private:
    std::string assetDir_;
    std::unordered_map<std::string, SpriteRef> sprites_;
};

}  // namespace engine
