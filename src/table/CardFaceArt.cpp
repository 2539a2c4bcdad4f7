#include "table/CardFaceArt.h"

#include "core/Style.h"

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

// 5x7 glyphs, one string per row, '#' set.
const std::array<const char*, 7>* glyphRows(char ch) {
    static const std::array<const char*, 7> digits[10] = {
        {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},
        {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},
        {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},
        {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "},
        {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "},
        {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},
        {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "},
        {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "},
        {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},
        {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "},
    };
    static const std::array<const char*, 7> J = {"  ###", "   # ", "   # ", "   # ",
                                                 "   # ", "#  # ", " ##  "};
    static const std::array<const char*, 7> Q = {" ### ", "#   #", "#   #", "#   #",
                                                 "# # #", "#  # ", " ## #"};
    static const std::array<const char*, 7> K = {"#   #", "#  # ", "# #  ", "##   ",
                                                 "# #  ", "#  # ", "#   #"};
    static const std::array<const char*, 7> A = {"  #  ", " # # ", "#   #", "#   #",
                                                 "#####", "#   #", "#   #"};
    if (ch >= '0' && ch <= '9') return &digits[ch - '0'];
    switch (ch) {
        case 'J':
            return &J;
        case 'Q':
            return &Q;
        case 'K':
            return &K;
        case 'A':
            return &A;
        default:
            return nullptr;
    }
}

// Shape coverage tests take a unit box: x and y in -1..1, y growing downwards.

bool inCircle(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool inTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (px - rx) * (qy - ry) - (qx - rx) * (py - ry);
    };
    double d1 = side(x, y, ax, ay, bx, by);
    double d2 = side(x, y, bx, by, cx, cy);
    double d3 = side(x, y, cx, cy, ax, ay);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

struct SuitShape {
    CardType suit;
    bool operator()(double x, double y) const {
        switch (suit) {
            case CardType::l:  // hearts
                return inCircle(x, y, -0.48, -0.3, 0.5) || inCircle(x, y, 0.48, -0.3, 0.5) ||
                       inTriangle(x, y, -0.96, -0.2, 0.96, -0.2, 0, 0.95);
            case CardType::f:  // diamonds
                return std::abs(x) / 0.75 + std::abs(y) <= 1.0;
            case CardType::k:  // spades
                return inCircle(x, y, -0.46, 0.2, 0.46) || inCircle(x, y, 0.46, 0.2, 0.46) ||
                       inTriangle(x, y, -0.92, 0.3, 0.92, 0.3, 0, -0.95) ||
                       inTriangle(x, y, 0, 0.3, -0.35, 0.98, 0.35, 0.98);
            case CardType::c:  // clubs
            default:
                return inCircle(x, y, 0, -0.5, 0.4) || inCircle(x, y, -0.5, 0.12, 0.4) ||
                       inCircle(x, y, 0.5, 0.12, 0.4) || inCircle(x, y, 0, 0.05, 0.25) ||
                       inTriangle(x, y, 0, 0.1, -0.35, 0.98, 0.35, 0.98);
        }
    }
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

    void roundedRect(int inset, double radius, Rgba c) {
        double w = image_.width - 2.0 * inset, h = image_.height - 2.0 * inset;
        fillShape(
            inset, inset, w, h,
            [=](double x, double y) {
                double px = std::abs(x) * w / 2, py = std::abs(y) * h / 2;
                double cx = w / 2 - radius, cy = h / 2 - radius;
                if (px <= cx || py <= cy) return true;
                return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius;
            },
            c);
    }

    // Text in the 5x7 font, `cellX` by `cellY` pixels per font dot; upside down when `flip`.
    void text(const std::string& s, double left, double top, double cellX, double cellY, Rgba c,
              bool flip = false) {
        double width = textWidth(s, cellX);
        for (size_t i = 0; i < s.size(); ++i) {
            const auto* rows = glyphRows(s[i]);
            if (!rows) continue;
            for (int gy = 0; gy < 7; ++gy) {
                for (int gx = 0; gx < 5; ++gx) {
                    if ((*rows)[gy][gx] != '#') continue;
                    double x = left + 6 * cellX * static_cast<double>(i) + gx * cellX;
                    double y = top + gy * cellY;
                    if (flip) {
                        x = left + width - (x - left) - cellX;
                        y = top + 7 * cellY - (y - top) - cellY;
                    }
                    // Dots overlap by a fraction so strokes read as solid lines, not a grid.
                    fillShape(
                        x - 0.3, y - 0.3, cellX + 0.6, cellY + 0.6, [](double, double) { return true; }, c);
                }
            }
        }
    }

    static double textWidth(const std::string& s, double cellX) {
        return 6 * cellX * static_cast<double>(s.size()) - cellX;
    }

    CardArtImage take() { return std::move(image_); }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

  private:
    CardArtImage image_;
};

// A rank's dots: "10" is condensed so that the corner index stays as narrow as the others.
double cellWidthFor(const std::string& rank, double cell) {
    return rank.size() > 1 ? cell * 0.62 : cell;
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

    // Corner index: rank over suit, 36 px wide at most, inside the top 66 px (what a second row
    // of the hand leaves visible) and mirrored in the bottom right corner.
    const double cell = 4, cellX = cellWidthFor(rank, cell);
    const double rankW = Canvas::textWidth(rank, cellX);
    const double indexLeft = 6, suitSize = 24;
    const double rankLeft = indexLeft + (suitSize - rankW) / 2;
    canvas.text(rank, std::max(5.0, rankLeft), 8, cellX, cell, ink);
    canvas.fillShape(indexLeft, 40, suitSize, suitSize, shape, ink);
    canvas.text(rank, W - std::max(5.0, rankLeft) - rankW, H - 8 - 7 * cell, cellX, cell, ink, true);
    canvas.fillShape(W - indexLeft - suitSize, H - 40 - suitSize, suitSize, suitSize, shape, ink, true);

    if (value == kHighestCardValue) {
        // The ace: one large suit.
        const double size = 66;
        canvas.fillShape((W - size) / 2, (H - size) / 2, size, size, shape, ink);
        return canvas.take();
    }
    // Courts sit on a pale band so they stand apart from the numbers at a glance.
    if (value >= 11) {
        Canvas* c = &canvas;
        const double left = 32, top = 30, right = W - 32, bottom = H - 30, r = 8;
        c->fillShape(
            left, top, right - left, bottom - top,
            [=](double x, double y) {
                double w = right - left, h = bottom - top;
                double px = std::abs(x) * w / 2, py = std::abs(y) * h / 2;
                double cx = w / 2 - r, cy = h / 2 - r;
                if (px <= cx || py <= cy) return true;
                return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
            },
            kCourtBand);
    }
    // The centre: a large rank over a large suit, readable on the table from across the felt.
    const double bigCell = 6, bigCellX = cellWidthFor(rank, bigCell) * (rank.size() > 1 ? 1.1 : 1.0);
    const double bigW = Canvas::textWidth(rank, bigCellX);
    canvas.text(rank, (W - bigW) / 2, 40, bigCellX, bigCell, ink);
    const double pip = 44;
    canvas.fillShape((W - pip) / 2, 94, pip, pip, shape, ink);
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
