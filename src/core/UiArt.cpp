#include "core/UiArt.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Style.h"
#include "core/SuitShape.h"

namespace {

struct Rgba {
    double r, g, b, a;  // 0..255
};

Rgba rgba(style::Hex c, double alphaScale = 1) {
    return {double(style::red(c)), double(style::green(c)), double(style::blue(c)),
            style::alpha(c) * alphaScale};
}

Rgba mix(Rgba a, Rgba b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// "over" compositing of `top` on `under`.
Rgba over(Rgba under, Rgba top) {
    double ta = top.a / 255, ua = under.a / 255;
    double oa = ta + ua * (1 - ta);
    if (oa <= 0) return {0, 0, 0, 0};
    auto ch = [&](double t, double u) { return (t * ta + u * ua * (1 - ta)) / oa; };
    return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), oa * 255};
}

// A supersampled picture (n×n samples a pixel); `shade` sees pixel coordinates, y down. A template,
// not a std::function: it runs for every sample.
template <class Shade>
std::vector<uint8_t> pixels(int w, int h, const Shade& shade, int n) {
    std::vector<uint8_t> out(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    auto c = shade(x + (sx + 0.5) / n, y + (sy + 0.5) / n);
                    if (!c) continue;
                    double ca = c->a / 255;
                    r += c->r * ca;
                    g += c->g * ca;
                    b += c->b * ca;
                    a += ca;
                }
            }
            uint8_t* p = &out[(size_t(y) * w + x) * 4];
            if (a > 0) {
                p[0] = uint8_t(std::lround(std::clamp(r / a, 0.0, 255.0)));
                p[1] = uint8_t(std::lround(std::clamp(g / a, 0.0, 255.0)));
                p[2] = uint8_t(std::lround(std::clamp(b / a, 0.0, 255.0)));
            }
            p[3] = uint8_t(std::lround(std::clamp(a / (n * n) * 255, 0.0, 255.0)));
        }
    }
    return out;
}

// The picture is painted on its first draw.
template <class Shade>
engine::SpriteRef paint(const std::string& name, int w, int h, Shade shade, int n = 4) {
    return engine::Sprite::painted(name, w, h, [=] { return pixels(w, h, shade, n); });
}

double dist(double x, double y, double cx, double cy) {
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

// Within radius r of (cx, cy), compared squared.
bool within(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
bool inside(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
}

// Signed distance to a rounded rectangle centred in a w×h picture (negative inside).
double roundedRectDistance(double x, double y, double w, double h, double r) {
    double qx = std::abs(x - w / 2) - (w / 2 - r), qy = std::abs(y - h / 2) - (h / 2 - r);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    double outside = std::sqrt(ox * ox + oy * oy);
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

// A rounded panel: a vertical gradient from `top` to `bottom`, an edge of `edgeWidth`.
engine::SpriteRef roundedPanel(const std::string& name, int w, int h, double r, Rgba top, Rgba bottom,
                               Rgba edge, double edgeWidth, bool highlight) {
    return paint(name, w, h, [=](double x, double y) -> std::optional<Rgba> {
        double d = roundedRectDistance(x, y, w, h, r);
        if (d > 0) return std::nullopt;
        if (d > -edgeWidth) return edge;
        Rgba c = mix(top, bottom, y / h);
        // A soft sheen on the upper third makes a button read as pressable.
        if (highlight && y < h * 0.45) c = over(c, Rgba{255, 255, 255, 26 * (1 - y / (h * 0.45))});
        return c;
    });
}

// A backdrop in grey levels (tinted by the screen): light in the middle, a faint lattice of suits.
engine::SpriteRef suitBackdrop(const std::string& name) {
    static constexpr CardType kLattice[4] = {CardType::k, CardType::l, CardType::c, CardType::f};
    const int w = 640, h = 360;
    return paint(name, w, h, [=](double x, double y) -> std::optional<Rgba> {
        double nx = (x - w / 2.0) / (w / 2.0), ny = (y - h / 2.0) / (h / 2.0);
        double v = 255 - 90 * std::min(1.0, std::sqrt(nx * nx * 0.8 + ny * ny));
        const double cell = 60;
        int cx = int(std::floor(x / cell)), cy = int(std::floor(y / cell));
        double ux = (x - (cx + 0.5) * cell) / 14, uy = (y - (cy + 0.5) * cell) / 14;
        int which = ((cx + 2 * cy) % 4 + 4) % 4;
        bool in = std::abs(ux) <= 1 && std::abs(uy) <= 1 && suitshape::inSuit(kLattice[which], ux, uy);
        if (in) v *= 1.12;
        return Rgba{v, v, v, 255};
    }, 2);  // a soft, faint pattern: fewer samples keep the start quick
}

engine::SpriteRef spinner(const std::string& name) {
    const int s = 96;
    const Rgba gold = rgba(style::kGold);
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        for (int i = 0; i < 12; ++i) {
            double a = i * 3.14159265 / 6;
            double cx = s / 2.0 + std::sin(a) * 36, cy = s / 2.0 - std::cos(a) * 36;
            if (within(x, y, cx, cy, 5 + i * 0.45)) return Rgba{gold.r, gold.g, gold.b, 60 + 195.0 * i / 11};
        }
        return std::nullopt;
    });
}

// Wi-fi arcs; `crossed` adds the red stroke of "no connection".
engine::SpriteRef wifi(const std::string& name, int s, bool crossed) {
    const Rgba white = rgba(style::kTextPrimary), red = rgba(style::kDanger);
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        double u = x / s, v = y / s;
        if (crossed && std::abs((u - 0.15) - (v - 0.15)) < 0.06 && u > 0.12 && u < 0.88) return red;
        double d = dist(u, v, 0.5, 0.82);
        if (d <= 0.08) return white;
        double angle = std::atan2(0.82 - v, u - 0.5);
        if (angle < 0.785 || angle > 2.356) return std::nullopt;
        for (double r : {0.25, 0.42, 0.59})
            if (std::abs(d - r) <= 0.055) return white;
        return std::nullopt;
    });
}

// The game's icon: a fan of three cards on felt in a gold frame.
// Distance from (x, y) to the segment a-b.
double segment(double x, double y, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return dist(x, y, ax + t * dx, ay + t * dy);
}

// The controls' icons: white strokes on a clear 64×64 picture, tinted by the screen. `inside` sees
// coordinates in -1..1, y down.
engine::SpriteRef icon(const std::string& name, const std::function<bool(double x, double y)>& inside) {
    const int s = 64;
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        if (!inside((x - s / 2.0) / (s / 2.0), (y - s / 2.0) / (s / 2.0))) return std::nullopt;
        return Rgba{255, 255, 255, 255};
    });
}

constexpr double kStroke = 0.11;  // half the width of an icon's lines

std::vector<engine::SpriteRef> icons() {
    auto chevron = [](double dir) {  // dir -1 points left, 1 right
        return [dir](double x, double y) {
            return segment(x, y, -0.2 * dir, -0.55, 0.25 * dir, 0) <= kStroke ||
                   segment(x, y, 0.25 * dir, 0, -0.2 * dir, 0.55) <= kStroke;
        };
    };
    std::vector<engine::SpriteRef> all;
    all.push_back(icon("icons/back", [](double x, double y) {
        return segment(x, y, -0.6, 0, 0.6, 0) <= kStroke || segment(x, y, -0.6, 0, -0.1, -0.5) <= kStroke ||
               segment(x, y, -0.6, 0, -0.1, 0.5) <= kStroke;
    }));
    all.push_back(icon("icons/prev", chevron(-1)));
    all.push_back(icon("icons/next", chevron(1)));
    all.push_back(icon("icons/close", [](double x, double y) {
        return segment(x, y, -0.45, -0.45, 0.45, 0.45) <= kStroke || segment(x, y, -0.45, 0.45, 0.45, -0.45) <= kStroke;
    }));
    // Scores: three bars of a table of results.
    all.push_back(icon("icons/scores", [](double x, double y) {
        for (double row : {-0.45, 0.0, 0.45})
            if (segment(x, y, -0.15, row, 0.6, row) <= kStroke || dist(x, y, -0.5, row) <= kStroke * 1.4) return true;
        return false;
    }));
    // A gear: a ring with eight teeth around a hole.
    all.push_back(icon("icons/settings", [](double x, double y) {
        double r = std::hypot(x, y), a = std::atan2(y, x);
        bool tooth = std::cos(a * 8) > 0.35 && r <= 0.72;
        return r >= 0.22 && (r <= 0.52 || tooth);
    }));
    // A speech bubble: a rounded body with a tail at the lower left.
    all.push_back(icon("icons/chat", [](double x, double y) {
        double nx = x / 0.7, ny = (y + 0.1) / 0.5;
        bool body = nx * nx + ny * ny <= 1;
        bool tail = y >= 0.2 && y <= 0.7 && x >= -0.5 && x <= -0.5 + (0.7 - y) * 0.6;
        return body || tail;
    }));
    // A question mark: an open arc, a stem and a dot.
    all.push_back(icon("icons/help", [](double x, double y) {
        double r = dist(x, y, 0, -0.25), a = std::atan2(y + 0.25, x);
        bool arc = std::abs(r - 0.3) <= kStroke && !(a > 1.58 && a < 2.8);  // open at the lower left
        bool stem = segment(x, y, 0, 0.05, 0, 0.3) <= kStroke;
        return arc || stem || dist(x, y, 0, 0.58) <= kStroke * 1.3;
    }));
    // A magnifying glass: the invitation's search.
    all.push_back(icon("icons/search", [](double x, double y) {
        return std::abs(dist(x, y, -0.15, -0.15) - 0.38) <= kStroke ||
               segment(x, y, 0.15, 0.15, 0.6, 0.6) <= kStroke * 1.4;
    }));
    // A bin: a buddy row's remove.
    all.push_back(icon("icons/remove", [](double x, double y) {
        return segment(x, y, -0.6, -0.45, 0.6, -0.45) <= kStroke || segment(x, y, -0.18, -0.62, 0.18, -0.62) <= kStroke ||
               segment(x, y, -0.42, -0.3, -0.34, 0.65) <= kStroke || segment(x, y, 0.42, -0.3, 0.34, 0.65) <= kStroke ||
               segment(x, y, -0.34, 0.65, 0.34, 0.65) <= kStroke || segment(x, y, 0, -0.15, 0, 0.45) <= kStroke * 0.8;
    }));
    // A wrapped present: the timed bonus.
    all.push_back(icon("icons/gift", [](double x, double y) {
        const bool ribbonGap = std::abs(x) < 0.07;
        const bool lid = std::abs(x) <= 0.72 && y >= -0.38 && y <= -0.12;
        const bool body = std::abs(x) <= 0.6 && y >= -0.04 && y <= 0.68;
        const bool bow = std::abs(dist(x, y, -0.22, -0.58) - 0.16) <= kStroke * 0.8 ||
                         std::abs(dist(x, y, 0.22, -0.58) - 0.16) <= kStroke * 0.8;
        return ((lid || body) && !ribbonGap) || bow;
    }));
    // A chip: a disc with an inner ring and notches round the edge.
    all.push_back(icon("icons/chip", [](double x, double y) {
        const double r = std::hypot(x, y), a = std::atan2(y, x);
        if (r > 0.92) return false;
        if (std::abs(r - 0.56) <= 0.06) return false;
        return !(r > 0.7 && std::cos(a * 6) > 0.6);
    }));
    // Two people: buddies.
    all.push_back(icon("icons/buddies", [](double x, double y) {
        auto person = [&](double cx, double cy, double k) {
            const double sx = (x - cx) / (0.42 * k), sy = (y - (cy + 0.75 * k)) / (0.42 * k);
            return within(x, y, cx, cy, 0.24 * k) || (sx * sx + sy * sy <= 1 && y <= cy + 0.75 * k);
        };
        return person(-0.3, -0.25, 1.0) || person(0.38, -0.32, 0.85);
    }));
    // A cup: the leaderboard.
    all.push_back(icon("icons/leaderboard", [](double x, double y) {
        const bool cup = y >= -0.65 && y <= 0.05 && std::abs(x) <= 0.48 - 0.3 * (y + 0.65) / 0.7;
        const bool handles = (std::abs(dist(x, y, -0.5, -0.38) - 0.2) <= kStroke * 0.7 && x < -0.45) ||
                             (std::abs(dist(x, y, 0.5, -0.38) - 0.2) <= kStroke * 0.7 && x > 0.45);
        const bool stem = std::abs(x) <= 0.08 && y > 0.05 && y <= 0.42;
        const bool base = std::abs(x) <= 0.38 && y > 0.42 && y <= 0.62;
        return cup || handles || stem || base;
    }));
    // Three joined dots: share.
    all.push_back(icon("icons/share", [](double x, double y) {
        return dist(x, y, 0.42, -0.48) <= 0.2 || dist(x, y, -0.42, 0) <= 0.2 || dist(x, y, 0.42, 0.48) <= 0.2 ||
               segment(x, y, -0.42, 0, 0.42, -0.48) <= kStroke * 0.7 || segment(x, y, -0.42, 0, 0.42, 0.48) <= kStroke * 0.7;
    }));
    // A star: rate.
    all.push_back(icon("icons/rate", [](double x, double y) {
        // A five-pointed star, point up: inside when inside the polygon of its ten corners.
        double px[10], py[10];
        for (int i = 0; i < 10; ++i) {
            const double a = -1.5708 + i * 3.14159265 / 5, r = i % 2 == 0 ? 0.9 : 0.38;
            px[i] = std::cos(a) * r;
            py[i] = std::sin(a) * r + 0.08;
        }
        bool in = false;
        for (int i = 0, j = 9; i < 10; j = i++)
            if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
        return in;
    }));
    // A play mark in a ring: a video that earns chips.
    all.push_back(icon("icons/video", [](double x, double y) {
        const bool ring = std::abs(std::hypot(x, y) - 0.78) <= kStroke;
        const bool play = x >= -0.25 && x <= 0.42 && std::abs(y) <= 0.4 * (0.42 - x) / 0.67;
        return ring || play;
    }));
    // A padlock: the private table.
    all.push_back(icon("icons/lock", [](double x, double y) {
        const bool body = std::abs(x) <= 0.56 && y >= -0.08 && y <= 0.72 && !(dist(x, y, 0, 0.22) <= 0.1) &&
                          !(std::abs(x) <= 0.045 && y > 0.22 && y <= 0.46);
        const bool shackle = y < -0.08 && std::abs(dist(x, y, 0, -0.1) - 0.34) <= kStroke;
        return body || shackle;
    }));
    return all;
}

// A generated avatar's disc: one of the avatar colours, lighter at the top, a faint rim.
engine::SpriteRef initialDisc(const std::string& name, style::Hex colour) {
    const int s = 112;
    const Rgba c = rgba(colour), light = mix(c, Rgba{255, 255, 255, 255}, 0.22), dark = mix(c, Rgba{0, 0, 0, 255}, 0.18);
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        const double d = dist(x, y, 56, 56);
        if (d > 56) return std::nullopt;
        if (d > 53) return mix(c, Rgba{255, 255, 255, 255}, 0.45);
        return mix(light, dark, y / s);
    }, 3);
}

// The round frame behind the dashboard's picture: a slate disc in a gold ring.
engine::SpriteRef avatarFrame(const std::string& name) {
    const int s = 128;
    const Rgba fill = rgba(style::kPanelRaised), gold = rgba(style::kGold);
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        const double d = dist(x, y, 64, 64);
        if (d > 64) return std::nullopt;
        return d > 59 ? gold : fill;
    }, 3);
}

engine::SpriteRef gameIcon(const std::string& name) {
    const int s = 240;
    const Rgba felt = rgba(style::kFelt), deep = rgba(style::kFeltDeep), gold = rgba(style::kGold);
    const Rgba paper = rgba(style::kCardPaper), red = rgba(style::kInkRed), black = rgba(style::kInkBlack);
    const Rgba edge = rgba(style::kCardEdge);
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        double d = roundedRectDistance(x, y, s, s, 48);
        if (d > 0) return std::nullopt;
        if (d > -8) return gold;
        Rgba c = mix(felt, deep, dist(x, y, s / 2.0, s / 2.0) / (s * 0.7));
        // Three cards turned about a point under the icon: left, middle, right (drawn in order).
        const double px = s / 2.0, py = s * 0.95;
        for (int k = -1; k <= 1; ++k) {
            double a = k * 0.32;
            double rx = (x - px) * std::cos(a) + (y - py) * std::sin(a);
            double ry = -(x - px) * std::sin(a) + (y - py) * std::cos(a);
            // Card box in rotated space: 92 wide, 128 high, its bottom 40 above the pivot.
            double cx = rx, cy = ry + 40 + 64;
            double cd = roundedRectDistance(cx + 46, cy + 64, 92, 128, 10);
            if (cd > 0) continue;
            c = cd > -2.5 ? edge : paper;
            double ux = cx / 26, uy = (cy + 6) / 26;
            bool pip = std::abs(ux) <= 1 && std::abs(uy) <= 1 &&
                       (k == -1  ? suitshape::inSpade(ux, uy)
                        : k == 0 ? suitshape::inHeart(ux, uy)
                                 : suitshape::inClub(ux, uy));
            if (pip) c = k == 0 ? red : black;
        }
        return c;
    });
}

// A default avatar: a head and shoulders on a coloured disc; hue, skin and hair vary by index.
engine::SpriteRef avatar(const std::string& name, int index) {
    const int s = 112;
    static const style::Hex backs[] = {0x2F6FB0FF, 0xB0482FFF, 0x2F9A6AFF, 0x7A4FB0FF, 0xB08A2FFF,
                                       0x2F9AA8FF, 0xA83F78FF, 0x4F6A2FFF, 0x5A6B85FF, 0xC0662AFF};
    static const style::Hex skins[] = {0xF1C9A5FF, 0xD9A27AFF, 0xB57A55FF, 0x8D5A3BFF, 0xE8B890FF};
    static const style::Hex hairs[] = {0x2B1B10FF, 0x5A3A1FFF, 0x111111FF, 0x8A5A2BFF, 0x3A2A20FF};
    const Rgba back = rgba(backs[index % 10]), skin = rgba(skins[index % 5]),
               hair = rgba(hairs[(index * 3) % 5]), shirt = mix(rgba(backs[(index + 4) % 10]), Rgba{255, 255, 255, 255}, 0.25);
    const bool longHair = index % 2 == 1;
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        double d = dist(x, y, 56, 56);
        if (d > 56) return std::nullopt;
        Rgba c = mix(mix(back, Rgba{255, 255, 255, 255}, 0.18), back, y / s);
        double sx = (x - 56) / 40, sy = (y - 108) / 34;
        if (sx * sx + sy * sy <= 1) c = shirt;
        if (longHair && std::abs(x - 56) <= 27 && y >= 40 && y <= 82) c = hair;
        double hx = (x - 56) / 21, hy = (y - 50) / 25;
        bool head = hx * hx + hy * hy <= 1;
        if (head) c = skin;
        // Hair: the upper cap of the head.
        double capX = (x - 56) / 24, capY = (y - 44) / 22;
        if (capX * capX + capY * capY <= 1 && y < 40) c = hair;
        if (head && (within(x, y, 48, 52, 2.6) || within(x, y, 64, 52, 2.6))) c = Rgba{40, 30, 25, 255};
        if (d > 54) c = mix(c, Rgba{255, 255, 255, 255}, 0.5);
        return c;
    }, 3);
}

// The picture of a player who has none yet: a grey head and shoulders on a slate disc.
engine::SpriteRef defaultPortrait(const std::string& name) {
    const int s = 112;
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        if (!within(x, y, 56, 56, 56)) return std::nullopt;
        double nx = (x - 56) / 36, ny = (y - 100) / 30;
        if (within(x, y, 56, 42, 20) || nx * nx + ny * ny <= 1) return Rgba{230, 230, 235, 255};
        return Rgba{120, 130, 150, 255};
    }, 3);
}

// Gift pictures: rose, cake, tea, star, heart, gift box, balloon, ring.
engine::SpriteRef gift(const std::string& name, int index) {
    const int s = 96;
    const Rgba red = rgba(style::kInkRed), gold = rgba(style::kGold), green = rgba(style::kInkGreen);
    const Rgba white = rgba(style::kCardPaper), blue = rgba(style::kInkBlue), brown = rgba(style::kRim);
    const Rgba pink{240, 130, 170, 255};
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        double u = (x - 48) / 40, v = (y - 48) / 40;  // -1.2..1.2, y down
        switch (index % kGiftPictureCount) {
            case 0:  // rose
                if (std::abs(u) < 0.06 && v > -0.1 && v < 1.0) return green;
                if (inside(u, v, 0.22, 0.45, 0.16)) return green;
                if (inside(u, v, 0, -0.45, 0.42)) return inside(u, v, 0.05, -0.5, 0.16) ? mix(red, Rgba{0, 0, 0, 255}, 0.3) : red;
                return std::nullopt;
            case 1:  // cake
                if (std::abs(u) < 0.8 && v > 0.0 && v < 0.8) return v < 0.18 ? white : pink;
                if (std::abs(u) < 0.05 && v > -0.45 && v <= 0.0) return white;
                if (inside(u, v, 0, -0.58, 0.12)) return gold;
                return std::nullopt;
            case 2:  // tea
                if (v > 0.1 && v < 0.8 && std::abs(u + 0.1) < 0.6 * (1 - (v - 0.1) * 0.3)) return white;
                if (std::abs(dist(u, v, 0.6, 0.35) - 0.2) < 0.07 && u > 0.5) return white;
                if (std::abs(v - 0.88) < 0.06 && std::abs(u) < 0.9) return white;
                if (v > -0.7 && v < 0.0 && std::abs(u + 0.1 - 0.15 * std::sin(v * 9)) < 0.05) return Rgba{255, 255, 255, 150};
                return std::nullopt;
            case 3: {  // star
                double a = std::atan2(v, u), r = std::sqrt(u * u + v * v);
                double k = std::cos(2.5 * (a + 1.5708)) * 0.5 + 0.5;
                return r < 0.42 + 0.55 * std::pow(k, 3) ? std::optional<Rgba>(gold) : std::nullopt;
            }
            case 4:  // heart
                return std::abs(u) <= 1 && std::abs(v) <= 1 && suitshape::inHeart(u, v)
                           ? std::optional<Rgba>(red)
                           : std::nullopt;
            case 5:  // gift box
                if (std::abs(u) < 0.8 && v > -0.3 && v < 0.9) return std::abs(u) < 0.12 ? gold : blue;
                if (std::abs(u) < 0.9 && v > -0.55 && v <= -0.3) return std::abs(u) < 0.12 ? gold : blue;
                if ((inside(u, v, -0.25, -0.75, 0.22) || inside(u, v, 0.25, -0.75, 0.22)) && v < -0.55) return gold;
                return std::nullopt;
            case 6:  // balloon
                if (std::abs(u - 0.1 * std::sin(v * 6)) < 0.03 && v > 0.45 && v < 1.1) return white;
                if (((u / 0.62) * (u / 0.62) + ((v + 0.25) / 0.75) * ((v + 0.25) / 0.75)) <= 1) return pink;
                return std::nullopt;
            default:  // ring
                if (std::abs(dist(u, v, 0, 0.3) - 0.52) < 0.1) return gold;
                if (std::abs(u) / 0.3 + std::abs(v + 0.45) / 0.28 <= 1) return Rgba{170, 220, 255, 255};
                (void)brown;
                return std::nullopt;
        }
    }, 3);
}

// A sign-in choice's mark: a disc of the provider's colour with a plain white (or ink) sign on it
// (a person for the guest, the provider's initial otherwise), drawn from strokes. `sign` sees
// coordinates in -1..1, y down.
engine::SpriteRef providerMark(const std::string& name, Rgba disc, Rgba ink,
                               const std::function<bool(double x, double y)>& sign) {
    const int s = 96;
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        const double u = (x - s / 2.0) / (s / 2.0), v = (y - s / 2.0) / (s / 2.0);
        if (u * u + v * v > 1) return std::nullopt;
        return sign(u, v) ? ink : disc;
    });
}

std::vector<engine::SpriteRef> providerMarks() {
    const Rgba white = rgba(style::kTextPrimary);
    constexpr double stroke = 0.13;
    std::vector<engine::SpriteRef> all;
    all.push_back(providerMark("marks/guest", rgba(style::kPanelEdge), white, [](double x, double y) {
        const double sx = x / 0.62, sy = (y - 0.78) / 0.5;
        return within(x, y, 0, -0.28, 0.3) || (sx * sx + sy * sy <= 1 && y > 0.2);
    }));
    all.push_back(providerMark("marks/facebook", rgba(0x1877F2FF), white, [](double x, double y) {
        const bool stem = segment(x, y, 0.02, -0.3, 0.02, 0.78) <= stroke;
        const bool hook = std::abs(dist(x, y, 0.32, -0.3) - 0.3) <= stroke && x <= 0.32 && y <= -0.3;
        const bool tip = segment(x, y, 0.32, -0.6, 0.42, -0.6) <= stroke;
        const bool bar = segment(x, y, -0.25, 0.02, 0.34, 0.02) <= stroke * 0.9;
        return stem || hook || tip || bar;
    }));
    all.push_back(providerMark("marks/google", white, rgba(style::kInkBlue), [](double x, double y) {
        const double a = std::atan2(y, x);
        const bool ring = std::abs(dist(x, y, 0, 0) - 0.52) <= stroke && !(a > -0.95 && a < -0.05);
        return ring || segment(x, y, 0.06, 0.0, 0.52, 0.0) <= stroke * 0.9;
    }));
    all.push_back(providerMark("marks/apple", rgba(style::kInkBlack), white, [](double x, double y) {
        return segment(x, y, -0.42, 0.58, 0, -0.58) <= stroke || segment(x, y, 0, -0.58, 0.42, 0.58) <= stroke ||
               segment(x, y, -0.22, 0.18, 0.22, 0.18) <= stroke * 0.85;
    }));
    return all;
}

// The slider's round thumb: a white disc in a gold ring.
engine::SpriteRef sliderThumb(const std::string& name) {
    const int s = 64;
    const Rgba gold = rgba(style::kGold), white = rgba(style::kTextPrimary);
    return paint(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        const double d = dist(x, y, s / 2.0, s / 2.0);
        if (d > s / 2.0) return std::nullopt;
        return d > s / 2.0 - 7 ? gold : white;
    });
}

engine::SpriteRef plain(const std::string& name) {
    return engine::Sprite::pixels(name, 4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
}

const std::vector<engine::SpriteRef>& drawnUiArt() {
    static const std::vector<engine::SpriteRef> art = [] {
        std::vector<engine::SpriteRef> all;
        // The neutral button in navy; the main action in gold (its caption dark, ui::primary).
        all.push_back(roundedPanel("ui/button", 240, 88, 22, mix(rgba(style::kSecondary), Rgba{255, 255, 255, 255}, 0.12),
                                   mix(rgba(style::kSecondary), Rgba{0, 0, 0, 255}, 0.25),
                                   mix(rgba(style::kSecondary), Rgba{255, 255, 255, 255}, 0.35), 3, true));
        all.push_back(roundedPanel("ui/panel", 200, 200, 24, rgba(style::kPanelRaised), rgba(style::kPanel),
                                   rgba(style::kPanelEdge), 3, false));
        all.push_back(roundedPanel("ui/textField", 420, 70, 14, rgba(style::kCardPaper), mix(rgba(style::kCardPaper), Rgba{200, 200, 200, 255}, 0.4),
                                   rgba(style::kPanelEdge), 3, false));
        all.push_back(roundedPanel("ui/privateTitle", 420, 70, 35, rgba(style::kGold), rgba(style::kGoldDeep),
                                   rgba(style::kTextOnGold, 0.6), 2, true));
        all.push_back(roundedPanel("ui/buttonPrimary", 240, 88, 22, mix(rgba(style::kPrimary), Rgba{255, 255, 255, 255}, 0.1),
                                   mix(rgba(style::kPrimary), rgba(style::kGoldDeep), 0.45), rgba(style::kGoldDeep), 3, true));
        // The slider's track and the part of it left of the thumb.
        all.push_back(roundedPanel("ui/sliderTrack", 64, 24, 12, rgba(style::kRimDark), rgba(style::kBackdrop),
                                   rgba(style::kPanelEdge), 2, false));
        all.push_back(roundedPanel("ui/sliderFill", 64, 24, 12, rgba(style::kGold), rgba(style::kGoldDeep),
                                   rgba(style::kGoldDeep), 2, false));
        // Rounded pictures keep their corners round at any size.
        const float borders[] = {24, 28, 16, 36, 24, 12, 12};  // button, panel, text field, title, main button, track, fill
        for (size_t i = 0; i < all.size(); ++i) all[i]->setSliceBorder(borders[i]);
        all.push_back(plain("ui/dim"));
        all.push_back(plain("ui/noNetwork"));
        all.push_back(spinner("ui/spinner"));
        all.push_back(wifi("ui/wifi", 64, true));
        all.push_back(suitBackdrop("ui/loginBackground"));
        all.push_back(suitBackdrop("ui/splash"));
        all.push_back(gameIcon("icon/gameIcon"));
        all.push_back(sliderThumb("ui/sliderThumb"));
        for (engine::SpriteRef& mark : providerMarks()) all.push_back(std::move(mark));
        all.push_back(defaultPortrait("profile/default"));
        for (int i = 0; i < kDefaultAvatarCount; ++i)
            all.push_back(avatar("avatars/avatar-" + std::to_string(i), i));
        for (int i = 0; i < kGiftPictureCount; ++i) all.push_back(gift("gifts/gift-" + std::to_string(i), i));
        for (engine::SpriteRef& picture : icons()) all.push_back(std::move(picture));
        for (int i = 0; i < style::kAvatarColourCount; ++i)
            all.push_back(initialDisc(initialDiscName(i), style::kAvatarColours[i]));
        all.push_back(avatarFrame("ui/avatarFrame"));
        return all;
    }();
    return art;
}

}  // namespace

std::string initialDiscName(int colour) {
    return "avatars/initial-" + std::to_string(colour);
}

std::vector<std::string> uiArtNames() {
    std::vector<std::string> names;
    for (const auto& sprite : drawnUiArt()) names.push_back(sprite->name());
    return names;
}

void registerUiArt(engine::SpriteCatalog& catalog) {
    // Pictures are never changed after drawing, so the engines of one process share them.
    for (const engine::SpriteRef& sprite : drawnUiArt())
        if (!catalog.has(sprite->name())) catalog.add(sprite);
}
