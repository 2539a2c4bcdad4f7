#include "table/CardFaceArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kPaper{252, 252, 248, 255};
constexpr Rgba kEdge{150, 150, 150, 255};
constexpr Rgba kRed{198, 40, 40, 255};
constexpr Rgba kBlack{33, 33, 33, 255};
constexpr Rgba kBackBlue{28, 64, 140, 255};
constexpr Rgba kBackLine{200, 210, 235, 255};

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

// Shape coverage tests in a unit box: x and y in -1..1, y growing downwards.
using Shape = std::function<bool(double x, double y)>;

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

Shape suitShape(CardType suit) {
    switch (suit) {
        case CardType::l:  // hearts
            return [](double x, double y) {
                return inCircle(x, y, -0.48, -0.3, 0.5) || inCircle(x, y, 0.48, -0.3, 0.5) ||
                       inTriangle(x, y, -0.96, -0.2, 0.96, -0.2, 0, 0.95);
            };
        case CardType::f:  // diamonds
            return [](double x, double y) { return std::abs(x) / 0.75 + std::abs(y) <= 1.0; };
        case CardType::k:  // spades
            return [](double x, double y) {
                return inCircle(x, y, -0.46, 0.2, 0.46) || inCircle(x, y, 0.46, 0.2, 0.46) ||
                       inTriangle(x, y, -0.92, 0.3, 0.92, 0.3, 0, -0.95) ||
                       inTriangle(x, y, 0, 0.3, -0.35, 0.98, 0.35, 0.98);
            };
        case CardType::c:  // clubs
        default:
            return [](double x, double y) {
                return inCircle(x, y, 0, -0.5, 0.4) || inCircle(x, y, -0.5, 0.12, 0.4) ||
                       inCircle(x, y, 0.5, 0.12, 0.4) || inCircle(x, y, 0, 0.05, 0.25) ||
                       inTriangle(x, y, 0, 0.1, -0.35, 0.98, 0.35, 0.98);
            };
    }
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

    // Fills the box (left, top, size w x h) where `inside` holds, with 4x4 supersampling.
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

    // Text in the 5x7 font; `cell` pixels per font dot; upside down when `flip`.
    void text(const std::string& s, double left, double top, double cell, Rgba c, bool flip = false) {
        double advance = 6 * cell;
        double width = advance * static_cast<double>(s.size()) - cell;
        for (size_t i = 0; i < s.size(); ++i) {
            const auto* rows = glyphRows(s[i]);
            if (!rows) continue;
            for (int gy = 0; gy < 7; ++gy) {
                for (int gx = 0; gx < 5; ++gx) {
                    if ((*rows)[gy][gx] != '#') continue;
                    double x = left + advance * static_cast<double>(i) + gx * cell;
                    double y = top + gy * cell;
                    if (flip) {
                        x = left + width - (x - left) - cell;
                        y = top + 7 * cell - (y - top) - cell;
                    }
                    fillShape(
                        x, y, cell, cell, [](double, double) { return true; }, c);
                }
            }
        }
    }

    CardArtImage take() { return std::move(image_); }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

  private:
    CardArtImage image_;
};

Rgba inkOf(CardType suit) {
    return suit == CardType::l || suit == CardType::f ? kRed : kBlack;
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

CardArtImage drawCardFace(CardType suit, int value) {
    Canvas canvas(kCardArtWidth, kCardArtHeight);
    canvas.roundedRect(0, 10, kEdge);
    canvas.roundedRect(2, 8, kPaper);
    Rgba ink = inkOf(suit);
    Shape shape = suitShape(suit);
    std::string rank = rankLabel(value);
    const double cell = 3;
    const double rankWidth = 6 * cell * static_cast<double>(rank.size()) - cell;
    // Corner indices: rank over a small suit, top left and (upside down) bottom right.
    canvas.text(rank, 8, 8, cell, ink);
    canvas.fillShape(8, 34, 18, 18, shape, ink);
    canvas.text(rank, kCardArtWidth - 8 - rankWidth, kCardArtHeight - 8 - 7 * cell, cell, ink, true);
    canvas.fillShape(kCardArtWidth - 26, kCardArtHeight - 52, 18, 18, shape, ink, true);
    // Centre: a large suit symbol, with the rank letter above it on J, Q, K.
    if (value >= 11 && value <= 13) {
        const double bigCell = 6;
        double w = 6 * bigCell - bigCell;
        canvas.text(rank, (kCardArtWidth - w) / 2, 40, bigCell, ink);
        canvas.fillShape((kCardArtWidth - 36) / 2.0, 90, 36, 36, shape, ink);
    } else {
        double size = value == 14 ? 64 : 52;
        canvas.fillShape((kCardArtWidth - size) / 2, (kCardArtHeight - size) / 2, size, size, shape, ink);
    }
    return canvas.take();
}

CardArtImage drawCardBack() {
    Canvas canvas(kCardArtWidth, kCardArtHeight);
    canvas.roundedRect(0, 10, kEdge);
    canvas.roundedRect(2, 8, kPaper);
    canvas.roundedRect(7, 6, kBackBlue);
    // A lattice of thin diagonal lines inside the blue field.
    Canvas* c = &canvas;
    for (int y = 10; y < kCardArtHeight - 10; ++y) {
        for (int x = 10; x < kCardArtWidth - 10; ++x) {
            int d1 = (x + y) % 16, d2 = (x - y + 1600) % 16;
            if (d1 == 0 || d2 == 0) c->blend(x, y, kBackLine, 0.8);
        }
    }
    canvas.fillShape((kCardArtWidth - 40) / 2.0, (kCardArtHeight - 40) / 2.0, 40, 40, suitShape(CardType::k),
                     kBackLine);
    return canvas.take();
}
