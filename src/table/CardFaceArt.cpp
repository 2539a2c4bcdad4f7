#include "table/CardFaceArt.h"

#include "core/Style.h"
#include "core/SuitShape.h"
#include "table/CardFaceArtGlyphs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba rgba(style::Hex c) {
    return {style::red(c), style::green(c), style::blue(c), style::alpha(c)};
}

constexpr Rgba kPaper = rgba(style::kCardPaper);
constexpr Rgba kEdge = rgba(style::kCardEdge);
constexpr Rgba kCourtBand = rgba(style::kCardCourtBand);
constexpr Rgba kBack = rgba(style::kCardBack);
constexpr Rgba kBackLine = rgba(style::kCardBackLine);

// Shape coverage tests take a unit box: x and y in -1..1, y growing downwards.

using suitshape::inCircle;

// Even-odd rule over the polygon's corners.
template <size_t N>
bool inPolygon(double x, double y, const std::array<GlyphPoint, N>& corners) {
    bool inside = false;
    for (size_t i = 0, j = N - 1; i < N; j = i++) {
        const GlyphPoint& a = corners[i];
        const GlyphPoint& b = corners[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

struct SuitShape {
    CardType suit;
    bool operator()(double x, double y) const { return suitshape::inSuit(suit, x, y); }
};

SuitShape suitShape(CardType suit) {
    return {suit};
}

class Canvas {
  public:
    Canvas(int w, int h) : image_{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)} {}

    void blend(int x, int y, Rgba c, double coverage) {
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || coverage <= 0) return;
        uint8_t* p = &image_.rgba[(static_cast<size_t>(y) * image_.width + x) * 4];
        double a = std::min(1.0, coverage) * c.a / 255.0;
        p[0] = static_cast<uint8_t>(std::lround(p[0] * (1 - a) + c.r * a));
        p[1] = static_cast<uint8_t>(std::lround(p[1] * (1 - a) + c.g * a));
        p[2] = static_cast<uint8_t>(std::lround(p[2] * (1 - a) + c.b * a));
        p[3] = static_cast<uint8_t>(std::lround(std::min(255.0, p[3] + 255.0 * a * (1 - p[3] / 255.0))));
    }

    // Fills the box (left, top, size w x h) where `inside` holds, with 4x4 supersampling. A
    // template, not a std::function: it runs for every sample.
    template <class Shape>
    void fillShape(double left, double top, double w, double h, const Shape& inside, Rgba c,
                   bool flip = false) {
        int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
        int x1 = static_cast<int>(std::ceil(left + w)), y1 = static_cast<int>(std::ceil(top + h));
        for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        double ux = ((px + (sx + 0.5) / 4) - left) / w * 2 - 1;
                        double uy = ((py + (sy + 0.5) / 4) - top) / h * 2 - 1;
                        if (flip) {
                            ux = -ux;
                            uy = -uy;
                        }
                        if (ux >= -1 && ux <= 1 && uy >= -1 && uy <= 1 && inside(ux, uy)) ++hits;
                    }
                }
                blend(px, py, c, hits / 16.0);
            }
        }
    }

    // Fills the box (left, top, w x h) by a distance field: `inside(x, y, row)` says how far the
    // point (in pixels) lies inside the shape, negative outside; `row` is the pixel row being
    // filled, for shapes that prepare per row. A pixel whose centre lies farther than half its
    // diagonal from the edge is wholly in or out; only the pixels on the edge are sampled 4x4.
    template <class Inside>
    void fillByDistance(double left, double top, double w, double h, Inside&& inside, Rgba c) {
        constexpr double kHalfDiagonal = 0.7072;
        int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
        int x1 = static_cast<int>(std::ceil(left + w)), y1 = static_cast<int>(std::ceil(top + h));
        for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
                const double d = inside(px + 0.5, py + 0.5, py);
                if (d <= -kHalfDiagonal) continue;
                if (d >= kHalfDiagonal) {
                    blend(px, py, c, 1.0);
                    continue;
                }
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) hits += inside(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4, py) >= 0;
                blend(px, py, c, hits / 16.0);
            }
        }
    }

    // A box with round corners: (left, top, w x h), corner radius `radius`; only its outer `band`
    // pixels when band > 0 (a rim).
    void roundedBox(double left, double top, double w, double h, double radius, Rgba c, double band = 0) {
        const double cx = left + w / 2, cy = top + h / 2;
        fillByDistance(
            left, top, w, h,
            [=](double x, double y, int) {
                double px = std::abs(x - cx), py = std::abs(y - cy);
                double ix = w / 2 - radius, iy = h / 2 - radius;
                double in = px <= ix || py <= iy ? std::min(w / 2 - px, h / 2 - py) : radius - std::hypot(px - ix, py - iy);
                return band > 0 ? std::min(in, band - in) : in;
            },
            c);
    }

    void roundedRect(int inset, double radius, Rgba c) {
        roundedBox(inset, inset, image_.width - 2.0 * inset, image_.height - 2.0 * inset, radius, c);
    }

    // The polylines (unit box coordinates) drawn with a round pen of width `pen` inside the box
    // (left, top, w x h), 4x4 supersampled; turned half round about the box's centre when `flip`.
    void strokes(const std::vector<GlyphStroke>& lines, double left, double top, double w, double h,
                 double pen, Rgba c, bool flip = false) {
        struct Segment {
            double ax, ay, bx, by;
        };
        std::vector<Segment> segments;
        const double r = pen / 2;
        auto place = [&](const GlyphPoint& p) {
            double x = left + r + p.x * (w - pen), y = top + r + p.y * (h - pen);
            if (flip) {
                x = 2 * left + w - x;
                y = 2 * top + h - y;
            }
            return GlyphPoint{x, y};
        };
        for (const GlyphStroke& line : lines) {
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                GlyphPoint a = place(line[i]), b = place(line[i + 1]);
                segments.push_back({a.x, a.y, b.x, b.y});
            }
            if (line.size() == 1) {
                GlyphPoint a = place(line[0]);
                segments.push_back({a.x, a.y, a.x, a.y});
            }
        }
        // Per row of pixels only the segments that reach it count.
        std::vector<const Segment*> near;
        int nearRow = -1;
        fillByDistance(
            left, top, w, h,
            [&](double x, double y, int row) {
                if (row != nearRow) {
                    nearRow = row;
                    near.clear();
                    for (const Segment& s : segments)
                        if (std::min(s.ay, s.by) - r < row + 1 && std::max(s.ay, s.by) + r > row) near.push_back(&s);
                }
                double best = 1e18;
                for (const Segment* sp : near) {
                    const Segment& s = *sp;
                    double dx = s.bx - s.ax, dy = s.by - s.ay, len2 = dx * dx + dy * dy;
                    double t = len2 > 0 ? std::clamp(((x - s.ax) * dx + (y - s.ay) * dy) / len2, 0.0, 1.0) : 0;
                    double ex = s.ax + t * dx - x, ey = s.ay + t * dy - y;
                    best = std::min(best, ex * ex + ey * ey);
                }
                return r - std::sqrt(best);
            },
            c);
    }

    // A rank in the box: one character fills it; "10" sets two narrower characters side by side.
    void rank(const std::string& text, double left, double top, double w, double h, double pen, Rgba c,
              bool flip = false) {
        if (text.size() == 1) {
            strokes(rankGlyph(text[0]), left, top, w, h, pen, c, flip);
            return;
        }
        const double gap = pen / 3, each = (w - gap) / 2;
        for (size_t i = 0; i < 2; ++i) {
            // Turned half round, the characters also swap places.
            const size_t slot = flip ? 1 - i : i;
            strokes(rankGlyph(text[i]), left + static_cast<double>(slot) * (each + gap), top, each, h, pen, c, flip);
        }
    }

    CardArtImage take() { return std::move(image_); }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

  private:
    CardArtImage image_;
};

// A court's emblem in the box (left, top, w x h): the king a spiked crown, the queen a rounded
// coronet with pearls, the jack a shield with a chevron; in the suit's ink with gold jewels.
void drawCourtEmblem(Canvas& canvas, int value, double left, double top, double w, double h, Rgba ink) {
    const Rgba gold = rgba(style::kGoldDeep);
    auto fill = [&](auto shape, Rgba c) { canvas.fillShape(left, top, w, h, shape, c); };
    switch (value) {
        case 13: {
            static constexpr std::array<GlyphPoint, 7> crown{
                {{-0.9, 0.5}, {-0.9, -0.45}, {-0.45, 0.05}, {0, -0.7}, {0.45, 0.05}, {0.9, -0.45}, {0.9, 0.5}}};
            fill(
                [](double x, double y) {
                    return inPolygon(x, y, crown) || (std::abs(x) <= 0.9 && y >= 0.45 && y <= 0.8) ||
                           inCircle(x, y, -0.85, -0.55, 0.15) || inCircle(x, y, 0, -0.8, 0.15) ||
                           inCircle(x, y, 0.85, -0.55, 0.15);
                },
                ink);
            fill([](double x, double y) { return inCircle(x, y, -0.45, 0.62, 0.11) || inCircle(x, y, 0, 0.62, 0.11) ||
                                                 inCircle(x, y, 0.45, 0.62, 0.11); },
                 gold);
            break;
        }
        case 12:
            fill(
                [](double x, double y) {
                    const bool dome = y <= 0.5 && y >= -0.35 &&
                                      (x * x) / (0.9 * 0.9) + ((y - 0.5) * (y - 0.5)) / (0.85 * 0.85) <= 1;
                    return dome || (std::abs(x) <= 0.9 && y >= 0.45 && y <= 0.8) || inCircle(x, y, 0, -0.62, 0.2) ||
                           inCircle(x, y, -0.62, -0.1, 0.14) || inCircle(x, y, 0.62, -0.1, 0.14);
                },
                ink);
            fill([](double x, double y) { return inCircle(x, y, 0, 0.1, 0.2) || inCircle(x, y, 0, 0.62, 0.1); },
                 gold);
            break;
        default:
            fill(
                [](double x, double y) {
                    if (std::abs(x) > 0.8 || y < -0.85) return false;
                    if (y <= 0.1) return true;
                    return (x * x) / (0.8 * 0.8) + (y - 0.1) * (y - 0.1) / (0.85 * 0.85) <= 1;
                },
                ink);
            fill(
                [](double x, double y) {
                    const double d = y + 0.55 * std::abs(x);  // a chevron pointing up
                    return std::abs(x) <= 0.62 && d >= -0.05 && d <= 0.22;
                },
                gold);
            break;
    }
}

}  // namespace

uint32_t CardArtImage::pixel(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

std::string rankLabel(int value) {
    switch (value) {
        case 11:
            return "J";
        case 12:
            return "Q";
        case 13:
            return "K";
        case 14:
            return "A";
        default:
            return std::to_string(value);
    }
}

std::vector<std::string> allCardNames() {
    std::vector<std::string> names;
    for (char suit : kCardSuitLetters) {
        for (int value = kLowestCardValue; value <= kHighestCardValue; ++value) {
            names.push_back(std::string(1, suit) + "-" + std::to_string(value));
        }
    }
    return names;
}

uint32_t suitInk(CardType suit, CardInk ink) {
    switch (suit) {
        case CardType::l:
            return style::kInkRed;
        case CardType::f:
            return ink == CardInk::FourColour ? style::kInkBlue : style::kInkRed;
        case CardType::c:
            return ink == CardInk::FourColour ? style::kInkGreen : style::kInkBlack;
        case CardType::k:
        default:
            return style::kInkBlack;
    }
}

CardArtImage drawCardFace(CardType suit, int value, CardInk inkSet) {
    constexpr int W = kCardArtWidth, H = kCardArtHeight;
    Canvas canvas(W, H);
    canvas.roundedRect(0, 10, kEdge);
    canvas.roundedRect(2, 8, kPaper);
    const Rgba ink = rgba(suitInk(suit, inkSet));
    const SuitShape shape = suitShape(suit);
    const std::string rank = rankLabel(value);

    if (value == kHighestCardValue) {
        // The ace: one large suit.
        const double size = 54;
        canvas.fillShape((W - size) / 2, (H - size) / 2, size, size, shape, ink);
    } else if (value >= 11) {
        // Courts: the rank's emblem on a pale band, the suit under it.
        canvas.roundedBox(28, 24, W - 56, H - 48, 8, kCourtBand);
        drawCourtEmblem(canvas, value, 40, 32, 40, 50, ink);
        const double pip = 32;
        canvas.fillShape((W - pip) / 2, 94, pip, pip, shape, ink);
    } else {
        // Numbers: a large rank over a large suit, readable on the table from across the felt.
        const double bigW = rank.size() > 1 ? 50 : 30;
        canvas.rank(rank, (W - bigW) / 2, 32, bigW, 46, 8, ink);
        const double pip = 40;
        canvas.fillShape((W - pip) / 2, 92, pip, pip, shape, ink);
    }

    // Corner index: rank over suit inside the strip an overlapping card leaves visible, drawn last
    // so nothing covers it; mirrored in the bottom right corner.
    const double centre = 22, rankW = rank.size() > 1 ? 34 : 26, suitSize = 26;
    const double rankLeft = centre - rankW / 2, suitLeft = centre - suitSize / 2;
    const double rankTop = 7, suitTop = rankTop + kCardIndexRankHeight + 5;
    canvas.rank(rank, rankLeft, rankTop, rankW, kCardIndexRankHeight, 6, ink);
    canvas.fillShape(suitLeft, suitTop, suitSize, suitSize, shape, ink);
    canvas.rank(rank, W - rankLeft - rankW, H - rankTop - kCardIndexRankHeight, rankW, kCardIndexRankHeight, 6,
                ink, true);
    canvas.fillShape(W - suitLeft - suitSize, H - suitTop - suitSize, suitSize, suitSize, shape, ink, true);
    return canvas.take();
}

CardArtImage drawCardBack() {
    constexpr int W = kCardArtWidth, H = kCardArtHeight;
    Canvas canvas(W, H);
    canvas.roundedRect(0, 10, kEdge);
    canvas.roundedRect(2, 8, kPaper);
    canvas.roundedRect(7, 6, kBack);
    // A lattice of thin diagonal lines, a gold frame and a diamond medallion.
    for (int y = 12; y < H - 12; ++y) {
        for (int x = 12; x < W - 12; ++x) {
            int d1 = (x + y) % 14, d2 = (x - y + 1400) % 14;
            if (d1 == 0 || d2 == 0) canvas.blend(x, y, kBackLine, 0.45);
            bool frame = (x < 14 || x >= W - 14 || y < 14 || y >= H - 14);
            if (frame) canvas.blend(x, y, kBackLine, 0.9);
        }
    }
    canvas.fillShape((W - 56) / 2.0, (H - 76) / 2.0, 56, 76, suitShape(CardType::f), kBackLine);
    canvas.fillShape((W - 36) / 2.0, (H - 52) / 2.0, 36, 52, suitShape(CardType::f), kBack);
    canvas.fillShape((W - 20) / 2.0, (H - 20) / 2.0, 20, 20, suitShape(CardType::k), kBackLine);
    return canvas.take();
}

CardArtImage drawPlayableRim() {
    constexpr int W = kCardArtWidth, H = kCardArtHeight;
    constexpr double kRadius = 10, kWidth = 6;
    Canvas canvas(W, H);
    canvas.roundedBox(0, 0, W, H, kRadius, rgba(style::kGold), kWidth);
    return canvas.take();
}
