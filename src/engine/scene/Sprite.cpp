/*
 * Makes sprites from a file name, encoded bytes, raw pixels or a painter, and keeps them by name
 * in a catalog. A painter runs late: setPainter() only stores it, paintNow() or paintAll() fills
 * bytes_ and sets paintedNow_, and releasePixels() undoes that. paintAll() spreads the painting
 * over threads but writes to the sprites on the calling thread alone. pictureSize() reads the
 * dimensions from the header without decoding the picture.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "engine/io/Log.h"
#include "engine/scene/PaintedCache.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::asset(std::string name, Vec2 size) {
    auto s = std::make_shared<Sprite>();
    s->name_ = std::move(name);
    s->size_ = size;
    s->source_ = Source::Asset;
    return s;
}

std::shared_ptr<Sprite> Sprite::encoded(std::string name, std::vector<std::uint8_t> bytes) {
    auto s = std::make_shared<Sprite>();
    s->name_ = std::move(name);
    // Must come before bytes is moved from below; an unrecognised format gives a zero size.
    s->size_ = pictureSize(bytes).value_or(Vec2{});
    s->source_ = Source::Encoded;
    s->bytes_ = std::move(bytes);
    return s;
}

std::shared_ptr<Sprite> Sprite::pixels(std::string name, int width, int height,
                                       std::vector<std::uint8_t> rgba) {
    auto s = std::make_shared<Sprite>();
    s->name_ = std::move(name);
    s->source_ = Source::Pixels;
    s->setPixels(width, height, std::move(rgba));
    return s;
}

void Sprite::setPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    size_ = {static_cast<float>(width), static_cast<float>(height)};
    bytes_ = std::move(rgba);
    // With no painter set, releasePixels() leaves these pixels alone, since nothing could make
    // them again.
    painter_ = nullptr;
    paintedNow_ = false;
    ++version_;
}

std::shared_ptr<Sprite> Sprite::painted(std::string name, int width, int height, Painter paint) {
    auto s = std::make_shared<Sprite>();
    s->name_ = std::move(name);
    s->source_ = Source::Pixels;
    s->setPainter(width, height, std::move(paint));
    return s;
}

void Sprite::setPainter(int width, int height, Painter paint, std::string paintKey) {
    size_ = {static_cast<float>(width), static_cast<float>(height)};
    bytes_ = {};
    painter_ = std::move(paint);
    paintKey_ = std::move(paintKey);
    paintedNow_ = false;
    // version_ rises when the picture is replaced; painting or releasing the same one leaves it as
    // it is.
    ++version_;
}

void Sprite::paintNow() const {
    bytes_ = painter_();
    paintedNow_ = true;
}

void Sprite::releasePixels() {
    if (!painter_ || !paintedNow_) return;
    bytes_ = {};
    // Assigning {} keeps the vector's capacity, so the memory is asked back separately.
    bytes_.shrink_to_fit();
    paintedNow_ = false;
}

void paintAll(const std::vector<Sprite*>& sprites, PaintedCache* cache) {
    std::vector<Sprite*> waiting;
    for (Sprite* s : sprites)
        if (s && s->waitsForPaint() && std::find(waiting.begin(), waiting.end(), s) == waiting.end())
            waiting.push_back(s);
    if (waiting.empty()) return;
    // Painters are pure: workers fill a result each, the pixels are handed over here.
    std::vector<std::vector<std::uint8_t>> painted(waiting.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each index goes to one worker, so the slots of painted need no lock; different painters
        // and the cache may be called from several threads at once.
        for (std::size_t i = next++; i < waiting.size(); i = next++) {
            const Sprite& s = *waiting[i];
            const int w = static_cast<int>(s.size_.x), h = static_cast<int>(s.size_.y);
            if (auto kept = cache ? cache->read(s.paintKey(), w, h) : std::nullopt) {
                painted[i] = std::move(*kept);
                continue;
            }
            painted[i] = s.painter_();
            if (cache) cache->write(s.paintKey(), w, h, painted[i]);
        }
    };
    // The calling thread works too, hence the - 1: ten sprites on eight cores start 3 threads, a
    // single sprite none. hardware_concurrency() may return 0.
    const std::size_t threads =
        std::min<std::size_t>({waiting.size(), std::max(1u, std::thread::hardware_concurrency()), 4}) - 1;
    std::vector<std::thread> pool;
    for (std::size_t i = 0; i < threads; ++i) pool.emplace_back(work);
    work();
    // The results must be complete before the hand-over, and the workers use locals of this call.
    for (auto& t : pool) t.join();
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        waiting[i]->bytes_ = std::move(painted[i]);
        waiting[i]->paintedNow_ = true;
    }
}

std::optional<Vec2> pictureSize(const std::vector<std::uint8_t>& b) {
    auto be16 = [&](std::size_t i) { return (b[i] << 8) | b[i + 1]; };
    auto be32 = [&](std::size_t i) {
        return (static_cast<std::uint32_t>(b[i]) << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3];
    };
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // A PNG holds its width at byte 16 and its height at byte 20, so the first 24 bytes are
    // enough.
    if (b.size() >= 24 && std::equal(png, png + 8, b.begin()))
        return Vec2{static_cast<float>(be32(16)), static_cast<float>(be32(20))};
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        std::size_t i = 2;
        // Keeps the reads below, up to b[i + 8], inside the buffer.
        while (i + 9 < b.size()) {
            if (b[i] != 0xFF) return std::nullopt;
            const std::uint8_t marker = b[i + 1];
            const std::size_t len = static_cast<std::size_t>(be16(i + 2));
            // Start-of-frame markers carry the size; C4, C8 and CC are not frames.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                return Vec2{static_cast<float>(be16(i + 7)), static_cast<float>(be16(i + 5))};
            // len counts its own two bytes but not the marker's two: a segment at 2 with length 16
            // leads to 20.
            i += 2 + len;
        }
    }
    return std::nullopt;
}

SpriteRef SpriteCatalog::get(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    Vec2 size{};
    std::ifstream in(assetDir_ + "/" + name + ".png", std::ios::binary);
    if (in) {
        std::vector<std::uint8_t> head(24);
        in.read(reinterpret_cast<char*>(head.data()), 24);
        if (auto s = pictureSize(head)) size = *s;
    } else {
        log().warn("picture not found: " + name);
    }
    auto s = Sprite::asset(name, size);
    // A missing picture is stored too, with a zero size, so later calls find it and do not warn
    // again.
    sprites_[name] = s;
    return s;
}

void SpriteCatalog::add(SpriteRef sprite) {
    // std::move is only a cast, so name() is read before the pointer moves; an entry of the same
    // name is replaced.
    if (sprite) sprites_[sprite->name()] = std::move(sprite);
}

void SpriteCatalog::paintAll() {
    std::vector<Sprite*> all;
    for (auto& [name, sprite] : sprites_) all.push_back(sprite.get());
    // Qualified because the member of the same name hides the free function.
    engine::paintAll(all);
}

void SpriteCatalog::releasePainted() {
    for (auto& [name, sprite] : sprites_) sprite->releasePixels();
}

std::size_t SpriteCatalog::paintedCount() const {
    std::size_t n = 0;
    for (const auto& [name, sprite] : sprites_) n += sprite->hasPainter() && !sprite->waitsForPaint() ? 1 : 0;
    return n;
}

}  // namespace engine
