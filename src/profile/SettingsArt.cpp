#include "profile/SettingsArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Style.h"

namespace {

// A w x h picture, 3x3 supersampled, from a shader that answers a colour or nothing (clear). A
// template, not a std::function: it runs for every sample.
template <class Shade>
std::vector<uint8_t> paint(int w, int h, const Shade& shade) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx) {
                    auto c = shade(x + (sx + 0.5) / 3, y + (sy + 0.5) / 3);
                    if (!c) continue;
                    double ca = style::alpha(*c) / 255.0;
                    r += style::red(*c) * ca;
                    g += style::green(*c) * ca;
                    b += style::blue(*c) * ca;
                    a += ca;
                }
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            if (a > 0) {
                p[0] = static_cast<uint8_t>(std::lround(r / a));
                p[1] = static_cast<uint8_t>(std::lround(g / a));
                p[2] = static_cast<uint8_t>(std::lround(b / a));
            }
            p[3] = static_cast<uint8_t>(std::lround(a / 9 * 255));
        }
    return rgba;
}

// A picture painted on its first draw.
template <class Shade>
engine::SpriteRef painted(std::string name, int w, int h, Shade shade) {
    return engine::Sprite::painted(std::move(name), w, h, [=] { return paint(w, h, shade); });
}

// A five-pointed star of outer radius r around (cx, cy), by the even-odd rule on its outline.
bool inStar(double x, double y, double cx, double cy, double r) {
    constexpr double kPi = 3.14159265358979323846;
    double px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        double radius = i % 2 ? r * 0.45 : r;
        double angle = -kPi / 2 + i * kPi / 5;
        px[i] = cx + radius * std::cos(angle);
        py[i] = cy + radius * std::sin(angle);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++)
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
            inside = !inside;
    return inside;
}

// An oval felt in a walnut rim, the table's own shape, in the given cloth colours.
auto felt(int w, int h, style::Hex light, style::Hex deep) {
    return [=](double x, double y) -> std::optional<style::Hex> {
        double nx = (x - w / 2.0) / (w * 0.46), ny = (y - h / 2.0) / (h * 0.40);
        double d = std::sqrt(nx * nx + ny * ny);
        if (d > 1.04) return style::kRimDark;
        if (d > 1.0) return style::kRim;
        return d > 0.6 ? deep : light;
    };
}

struct Look {
    style::Hex light, deep;
    style::Hex inks[4];  // spades, hearts, clubs, diamonds
};

constexpr Look kLooks[] = {
    {style::kFelt, style::kFeltDeep, {style::kInkBlack, style::kInkRed, style::kInkBlack, style::kInkRed}},
    {style::kFelt, style::kFeltDeep, {style::kInkBlack, style::kInkRed, style::kInkGreen, style::kInkBlue}},
    {0x1F5FA8FF, 0x0E3566FF, {style::kInkBlack, style::kInkRed, style::kInkBlack, style::kInkRed}},
};

// A small table with four card faces on it, each marked in its suit's ink.
engine::SpriteRef preview(int look) {
    const int w = 120, h = 72;
    const Look& l = kLooks[look];
    const auto table = felt(w, h, l.light, l.deep);
    return painted(tableLookPreview(look), w, h, [=](double x, double y) -> std::optional<style::Hex> {
                                      for (int i = 0; i < 4; ++i) {
                                          double cx = 27 + i * 22.0, cy = h / 2.0;
                                          if (std::abs(x - cx) <= 9 && std::abs(y - cy) <= 13) {
                                              double dx = x - cx, dy = y - cy;
                                              return dx * dx + dy * dy <= 30 ? l.inks[i] : style::kCardPaper;
                                          }
                                      }
                                      return table(x, y);
                                  });
}

}  // namespace

std::string tableLookPreview(int look) {
    return "settings/look" + std::to_string(look);
}

void registerSettingsArt(engine::SpriteCatalog& catalog) {
    if (catalog.has(kArtStar)) return;
    // Engines of one process share the pictures: they never change once drawn.
    static const std::vector<engine::SpriteRef> art = [] {
        std::vector<engine::SpriteRef> all;
        // White, so the star's tint is its colour (lit or unlit).
        all.push_back(painted(kArtStar, 96, 96, [](double x, double y) {
            return inStar(x, y, 48, 50, 46) ? std::optional(style::Hex{0xFFFFFFFF}) : std::nullopt;
        }));
        // A gold disc with a dark tick: the marker of a switch that is on or of the chosen look.
        all.push_back(painted(kArtSwitchOn, 48, 48, [](double x, double y) {
            double dx = x - 24, dy = y - 24;
            if (dx * dx + dy * dy > 23 * 23) return std::optional<style::Hex>();
            auto near = [&](double ax, double ay, double bx, double by) {
                double vx = bx - ax, vy = by - ay;
                double t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
                const double dx = x - ax - t * vx, dy = y - ay - t * vy;
                return dx * dx + dy * dy < 3.5 * 3.5;
            };
            if (near(13, 25, 21, 33) || near(21, 33, 35, 16)) return std::optional(style::kTextOnGold);
            return std::optional(style::kGold);
        }));
        const Look& blue = kLooks[2];
        all.push_back(painted(kArtFeltBlue, 640, 360, felt(640, 360, blue.light, blue.deep)));
        for (int i = 0; i < 3; ++i) all.push_back(preview(i));
        return all;
    }();
    for (const engine::SpriteRef& sprite : art) catalog.add(sprite);
}
