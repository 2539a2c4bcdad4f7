/*
 * Paints the wheel, pointer, chip piles, coins and plain shapes in code and adds them to the
 * sprite catalogue. Each painter fills a Canvas of RGBA bytes and hands the buffer over with take.
 * The registration ties a painter to a name and a size, and that size must equal the painter's
 * canvas.
 */
#include "economy/EconomyArt.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Style.h"

namespace economy {
namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// The colour is packed as red, green, blue, alpha from the top byte down: 0x11223344 gives r 0x11
// and a 0x44. The casts keep the low eight bits.
Rgba rgba(style::Hex hex) {
    return {static_cast<std::uint8_t>(hex >> 24), static_cast<std::uint8_t>(hex >> 16),
            static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex)};
}

constexpr int kWheelSide = 480;

class Canvas {
  public:
    // The buffer starts at zero, so pixels that are never painted stay fully transparent.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0) {}
    void set(int x, int y, Rgba c) {
        // Points off the canvas are dropped, so shapes may run over its edge. A pixel is replaced,
        // not blended, which makes the drawing order matter.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        std::uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    // A filled ellipse about (cx, cy).
    void ellipse(float cx, float cy, float rx, float ry, Rgba c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // The half offset measures from the pixel's centre, which keeps a shape centred at
                // 60 on a 120 canvas symmetrical.
                const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                if (dx * dx + dy * dy <= 1) set(x, y, c);
            }
    }
    // Gives the buffer away, so it must be the last use of the canvas.
    std::vector<std::uint8_t> take() { return std::move(px_); }
    int w() const { return w_; }
    int h() const { return h_; }

  private:
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

// Segment i of the wheel is centred at 90 + i * 360 / n degrees (counter-clockwise, y up), so a
// turn of A * (n - i) degrees brings it under the pointer at the top.
std::vector<std::uint8_t> wheel() {
    const int size = kWheelSide;
    Canvas c(size, size);
    const Rgba colours[] = {rgba(style::kDanger), rgba(style::kSecondary), rgba(style::kSuccess), rgba(style::kGoldDeep)};
    const float r = size / 2.0f, edge = r - 10;
    const float seg = 360.0f / kWheelSegments;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Image rows run downwards, so dy is turned round to make the angles count with y up.
            const float dx = x + 0.5f - r, dy = r - (y + 0.5f);
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            if (d > edge || d < 34) {
                c.set(x, y, rgba(style::kGold));
                continue;
            }
            // Shifts the angle so that segment 0 begins at zero: straight up is 90 degrees, which
            // becomes seg / 2, the middle of segment 0.
            float deg = std::atan2(dy, dx) * 180.0f / 3.14159265f - 90.0f + seg / 2;
            // fmod keeps the sign of its input, so 720 is added first to make the angle positive.
            deg = std::fmod(deg + 720.0f, 360.0f);
            // The remainder guards against rounding that would yield an index equal to the segment
            // count.
            const int i = static_cast<int>(deg / seg) % kWheelSegments;
            const float within = std::fmod(deg, seg);
            // The first 1.2 degrees of a segment form its gold dividing line.
            c.set(x, y, within < 1.2f ? rgba(style::kGold) : colours[i % 4]);
        }
    return c.take();
}

std::vector<std::uint8_t> pointer() {
    Canvas c(60, 70);
    for (int y = 0; y < 70; ++y) {
        // The half width shrinks from 30 in the top row to about 0.4 in the last, so the tip
        // points down.
        const float half = 30.0f * (70 - y) / 70.0f;
        for (int x = 0; x < 60; ++x)
            if (std::fabs(x + 0.5f - 30) <= half) c.set(x, y, rgba(style::kGold));
    }
    return c.take();
}

// Pile i: i + 1 columns of stacked chips, taller to the right.
std::vector<std::uint8_t> chipPile(int i) {
    Canvas c(160, 140);
    const Rgba face = rgba(style::kGold), rim = rgba(style::kGoldDeep);
    const int columns = i + 1;
    for (int col = 0; col < columns; ++col) {
        // Spreads the columns evenly: two columns stand at about 53 and 107 of 160.
        const float cx = 160.0f * (col + 1) / (columns + 1);
        // Pile 1 has columns of 4 and 6 chips.
        const int height = 3 + col * 2 + i;
        for (int k = 0; k < height; ++k) {
            // Taller columns are packed closer, so they all fit in 90 pixels: 4 chips are 18
            // apart, at 125, 107, 89 and 71.
            const float cy = 125.0f - k * (90.0f / (height + 1));
            // The rim goes first and 3 pixels lower, so the face leaves only its lower edge
            // visible.
            c.ellipse(cx, cy + 3, 22, 9, rim);
            c.ellipse(cx, cy, 22, 9, face);
        }
    }
    return c.take();
}

std::vector<std::uint8_t> coin(int i) {
    Canvas c(120, 120);
    const Rgba rims[] = {rgba(style::kGoldDeep), rgba(style::kCardEdge), rgba(style::kRim)};
    const Rgba faces[] = {rgba(style::kGold), rgba(style::kTextSecondary), rgba(style::kCardCourtBand)};
    // The larger disc is drawn first and the face over it, leaving a ring 10 pixels wide.
    c.ellipse(60, 60, 58, 58, rims[i % 3]);
    c.ellipse(60, 60, 48, 48, faces[i % 3]);
    return c.take();
}

std::vector<std::uint8_t> dot() {
    Canvas c(24, 24);
    c.ellipse(12, 12, 11, 11, Rgba{255, 255, 255, 255});
    return c.take();
}

std::vector<std::uint8_t> white() {
    Canvas c(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) c.set(x, y, Rgba{255, 255, 255, 255});
    return c.take();
}

}  // namespace

void registerEconomyArt(engine::SpriteCatalog& catalog) {
    // Painted on their first draw, like the rest of the art.
    using engine::Sprite;
    std::vector<engine::SpriteRef> all{Sprite::painted("economy/wheel", kWheelSide, kWheelSide, wheel),
                                       Sprite::painted("economy/pointer", 60, 70, pointer),
                                       Sprite::painted("economy/dot", 24, 24, dot),
                                       Sprite::painted("economy/white", 16, 16, white)};
    // The index is captured by value because the painting happens after this loop has ended.
    for (int i = 0; i < kChipPileCount; ++i)
        all.push_back(Sprite::painted("economy/chips-" + std::to_string(i), 160, 140, [i] { return chipPile(i); }));
    for (int i = 0; i < kCoinCount; ++i)
        all.push_back(Sprite::painted("economy/coin-" + std::to_string(i), 120, 120, [i] { return coin(i); }));
    // A name already in the catalogue keeps its sprite, so calling this again adds nothing.
    for (auto& s : all)
        if (!catalog.has(s->name())) catalog.add(s);
}

}  // namespace economy
