/*
 * Builds the table's pictures in code. Small shape functions tell which colour lies at a pixel
 * coordinate, paint samples them into RGBA bytes, and painted wraps each one in a named sprite
 * that is filled in on its first draw. drawnArt holds the one list for the process, and
 * registerTableArt adds it to the current engine's catalogue. The card faces and led-suit marks
 * come in two ink sets: paintFaces swaps their painters in place, and paintedInk remembers which
 * set the shared pictures carry now. The choice itself lives in the preferences.
 */
#include "table/TableArt.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Style.h"
#include "core/SuitShape.h"
#include "engine/Engine.h"
#include "model/CARD.h"
#include "table/CardFaceArt.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// The colour is packed with red in the top byte and alpha in the lowest: 0xF0C85AFF gives 240,
// 200, 90, 255.
Rgba channels(style::Hex c) {
    return {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

// Pictures of plain shapes, drawn with 4x4 supersampling; `shade` sees coordinates in pixels. A
// template, not a std::function: it runs for every sample.
template <class Shade>
std::vector<uint8_t> paint(int w, int h, const Shade& shade) {
    // Four bytes a pixel, row after row. The zero fill leaves pixels that no sample hits fully
    // transparent, and the cast makes the size multiply in size_t instead of int.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // The samples sit at the centres of a 4x4 grid inside the pixel, at offsets
                    // 0.125, 0.375, 0.625 and 0.875. An empty answer counts as transparent,
                    // because it adds nothing to the sums.
                    auto c = shade(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
                    if (!c) continue;
                    // Colours are summed weighted by their alpha, so a faint sample tints the
                    // pixel less than a solid one and edges get no dark fringe.
                    double ca = c->a / 255.0;
                    r += c->r * ca;
                    g += c->g * ca;
                    b += c->b * ca;
                    a += ca;
                }
            }
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Dividing by the summed alpha undoes the weighting, and the test avoids 0/0. With 8
            // of 16 samples opaque at red 200, r is 1600 and a is 8: red comes out as 200 and
            // alpha as 8 / 16 * 255, rounded to 128.
            if (a > 0) {
                p[0] = static_cast<uint8_t>(std::lround(r / a));
                p[1] = static_cast<uint8_t>(std::lround(g / a));
                p[2] = static_cast<uint8_t>(std::lround(b / a));
            }
            p[3] = static_cast<uint8_t>(std::lround(a / 16 * 255));
        }
    }
    return rgba;
}

double distance(double x, double y, double cx, double cy) {
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

// Within radius r of (cx, cy), compared squared.
bool within(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A picture painted on its first draw.
template <class Shade>
engine::SpriteRef painted(const std::string& name, int w, int h, Shade shade) {
    // Everything is captured by value because the painter runs later, when this call's arguments
    // are gone.
    return engine::Sprite::painted(name, w, h, [=] { return paint(w, h, shade); });
}

// The box starts at (0, 0), so callers shift x and y to test an inset one. The point is folded
// into one quadrant about the centre, which lets one corner circle serve all four corners. For a
// 48x48 box with radius 10, (2, 2) folds to (22, 22), about 11.3 from the circle's centre (14,
// 14), and so lies outside.
bool inRoundedRect(double x, double y, double w, double h, double radius) {
    double px = std::abs(x - w / 2), py = std::abs(y - h / 2);
    double cx = w / 2 - radius, cy = h / 2 - radius;
    if (px > w / 2 || py > h / 2) return false;
    if (px <= cx || py <= cy) return true;
    return within(px, py, cx, cy, radius);
}

// The edge is a band inside the radius, so it does not enlarge the picture. With edgeWidth 0 the
// whole disc takes the fill.
engine::SpriteRef disc(const std::string& name, int size, Rgba fill, Rgba edge, double edgeWidth) {
    double c = size / 2.0, r = size / 2.0;
    return painted(name, size, size, [=](double x, double y) -> std::optional<Rgba> {
        double d = distance(x, y, c, c);
        if (d > r) return std::nullopt;
        return d > r - edgeWidth ? edge : fill;
    });
}

engine::SpriteRef ring(const std::string& name, int size, double width) {
    double c = size / 2.0, r = size / 2.0;
    return painted(name, size, size, [=](double x, double y) -> std::optional<Rgba> {
        double d = distance(x, y, c, c);
        if (d > r || d < r - width) return std::nullopt;
        return Rgba{255, 255, 255, 255};  // white, so the ring's tint is its colour
    });
}

engine::SpriteRef glow(const std::string& name, int size) {
    double c = size / 2.0;
    return painted(name, size, size, [=](double x, double y) -> std::optional<Rgba> {
        double t = distance(x, y, c, c) / c;
        if (t > 1) return std::nullopt;
        // The glow is clear out to 72% of the radius, then follows half a sine wave: alpha peaks
        // at 230 at t = 0.86 and fades out again at the rim. At t = 0.79 it is 163. The max keeps
        // a slightly negative sine out of the unsigned byte.
        double a = t < 0.72 ? 0 : std::sin((t - 0.72) / 0.28 * 3.14159265);
        return Rgba{255, 214, 80, static_cast<uint8_t>(std::lround(std::max(0.0, a) * 230))};
    });
}

// Rounded corners stay round however the picture is stretched.
engine::SpriteRef sliced(double border, engine::SpriteRef sprite) {
    sprite->setSliceBorder(float(border));
    return sprite;
}

// The slice border is the radius plus 2, so the whole corner curve lies inside it. The edge is
// what remains between the outer shape and one inset by 2 pixels, whose radius shrinks by 2 as
// well to keep the band even round the corners, but not below 1.
engine::SpriteRef panel(const std::string& name, int w, int h, double radius, Rgba fill, Rgba edge) {
    return sliced(radius + 2, painted(name, w, h, [=](double x, double y) -> std::optional<Rgba> {
                      if (!inRoundedRect(x, y, w, h, radius)) return std::nullopt;
                      return !inRoundedRect(x - 2, y - 2, w - 4, h - 4, std::max(1.0, radius - 2)) ? edge : fill;
                  }));
}

engine::SpriteRef felt(const std::string& name, int w, int h) {
    return painted(name, w, h, [=](double x, double y) -> std::optional<Rgba> {
                                      // The distance is scaled to an ellipse, so d is 1 on the
                                      // table's edge, 46% of the width and 40% of the height from
                                      // the centre. At 640x360 the half axes are 294.4 and 144.
                                      // The brown rim fills d from 1.0 to 1.04.
                                      double nx = (x - w / 2.0) / (w * 0.46), ny = (y - h / 2.0) / (h * 0.40);
                                      double d = std::sqrt(nx * nx + ny * ny);
                                      if (d > 1.04) return channels(style::kRimDark);  // the table's surround, as far as the screen goes
                                      if (d > 1.0) return Rgba{120, 78, 40, 255};
                                      // Green falls from 120 in the middle to 80 at the edge of
                                      // the cloth.
                                      auto shade =
                                          static_cast<uint8_t>(std::clamp(120.0 - d * 40, 60.0, 130.0));
                                      return Rgba{20, shade, 60, 255};
                                  });
}

engine::SpriteRef chipStack(const std::string& name) {
    const int w = 52, h = 40;
    return painted(name, w, h, [=](double x, double y) -> std::optional<Rgba> {
            for (int i = 0; i < 3; ++i) {
                // The chips are flat ellipses centred at y = 30, 21 and 12. The loop goes from the
                // bottom up and returns at the first hit, so where two overlap the lower chip is
                // seen.
                double cy = h - 10.0 - i * 9;
                double nx = (x - w / 2.0) / 24, ny = (y - cy) / 9;
                if (nx * nx + ny * ny <= 1) return i % 2 ? Rgba{230, 230, 230, 255} : Rgba{200, 30, 40, 255};
            }
            return std::nullopt;
        });
}

engine::SpriteRef dealerTag(const std::string& name) {
    const int s = 40;
    // A gold disc with a dark "D".
    return painted(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
                                      double d = distance(x, y, 20, 20);
                                      if (d > 20) return std::nullopt;
                                      // The letter is an upright bar joined to part of a ring
                                      // around (16, 20), 7 to 11 pixels from that centre. The ring
                                      // is cut at x = 14, inside the bar, so no gap shows between
                                      // the two.
                                      bool stem = x >= 12 && x <= 16 && y >= 10 && y <= 30;
                                      double bowl = distance(x, y, 16, 20);
                                      bool arc = x > 14 && bowl >= 7 && bowl <= 11;
                                      if (stem || arc) return Rgba{60, 40, 10, 255};
                                      return d > 18 ? Rgba{150, 110, 20, 255} : Rgba{250, 205, 60, 255};
                                  });
}

engine::SpriteRef profile(const std::string& name) {
    const int s = 112;
    return painted(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
                                      // The disc is tested first, so it also trims the shoulders,
                                      // an ellipse that reaches down to y = 130 on a 112 pixel
                                      // picture.
                                      if (!within(x, y, 56, 56, 56)) return std::nullopt;
                                      if (within(x, y, 56, 42, 20)) return Rgba{230, 230, 235, 255};
                                      double nx = (x - 56) / 36, ny = (y - 100) / 30;
                                      if (nx * nx + ny * ny <= 1) return Rgba{230, 230, 235, 255};
                                      return Rgba{120, 130, 150, 255};
                                  });
}

// A frame just outside a card view's edge: the card that leads the hand so far.
engine::SpriteRef leadRim(const std::string& name) {
    // This is the 84 by 118 card view plus 6 pixels on each side, the same 6 as the rim's width,
    // so the hollow has the card's proportions.
    const int w = 96, h = 130;
    const double width = 6, radius = 12;
    const Rgba gold = channels(style::kGold), deep = channels(style::kGoldDeep);
    return painted(name, w, h, [=](double x, double y) -> std::optional<Rgba> {
        if (!inRoundedRect(x, y, w, h, radius)) return std::nullopt;
        if (inRoundedRect(x - width, y - width, w - 2 * width, h - 2 * width, radius - width / 2))
            return std::nullopt;
        // The outermost 1.5 pixels are the deeper gold, which outlines the rim.
        return inRoundedRect(x - 1.5, y - 1.5, w - 3, h - 3, radius - 1) ? gold : deep;
    });
}

// The led suit: its symbol in its ink on card paper, in a gold ring.
constexpr int kLedSuitPixels = 56;

// Returns the painter instead of a sprite, so that the same code serves both the first creation
// and a later change of inks through setPainter.
engine::Sprite::Painter ledSuitPainter(CardType suit, CardInk ink) {
    return [=] {
        const int s = kLedSuitPixels;
        const Rgba paper = channels(style::kCardPaper), gold = channels(style::kGold),
                   inkColour = channels(suitInk(suit, ink));
        return paint(s, s, [=](double x, double y) -> std::optional<Rgba> {
            double d = distance(x, y, s / 2.0, s / 2.0);
            if (d > s / 2.0) return std::nullopt;
            if (d > s / 2.0 - 4) return gold;
            // Maps pixels to the symbol's own square of -1 to 1, 16 pixels to each side of a
            // centre one pixel below the middle. On the 56 pixel picture it spans x 12 to 44 and y
            // 13 to 45, and points outside count as paper without asking inSuit.
            double ux = (x - s / 2.0) / 16, uy = (y - s / 2.0 - 1) / 16;
            if (std::abs(ux) <= 1 && std::abs(uy) <= 1 && suitshape::inSuit(suit, ux, uy)) return inkColour;
            return paper;
        });
    };
}

// A gold disc with three cards fanned on it: this seat's card holds the pile.
engine::SpriteRef pileMark(const std::string& name) {
    const int s = 44;
    const Rgba gold = channels(style::kGold), deep = channels(style::kGoldDeep),
               paper = channels(style::kCardPaper), back = channels(style::kCardBack);
    return painted(name, s, s, [=](double x, double y) -> std::optional<Rgba> {
        double d = distance(x, y, s / 2.0, s / 2.0);
        if (d > s / 2.0) return std::nullopt;
        // Front card last: each card is a rounded rectangle turned about the disc's lower middle.
        std::optional<Rgba> hit;
        for (int i = 0; i < 3; ++i) {
            // The cards are turned by -0.42, 0 and 0.42 radians, about 24 degrees to either side.
            double a = (i - 1) * 0.42, c = std::cos(a), sn = std::sin(a);
            double px = x - s / 2.0, py = y - (s / 2.0 + 8);
            // The sample is turned back by the card's angle about the pivot, so the card can be
            // tested as an upright box. In that frame it covers lx -7 to 7 and ly -22 to -2,
            // ending 2 pixels short of the pivot.
            double lx = px * c + py * sn, ly = -px * sn + py * c;
            const double cw = 14, ch = 20;
            // A later card overwrites an earlier hit, which puts the last one in front. That one
            // shows card paper and the other two show backs, each with a 1.5 pixel deep gold
            // outline.
            if (inRoundedRect(lx + cw / 2, ly + ch + 2, cw, ch, 3))
                hit = inRoundedRect(lx + cw / 2 - 1.5, ly + ch + 0.5, cw - 3, ch - 3, 2)
                          ? (i == 2 ? paper : back)
                          : deep;
        }
        if (hit) return hit;
        return d > s / 2.0 - 3 ? deep : gold;
    });
}

// A small card back for the count badges.
engine::SpriteRef countCardBack(const std::string& name) {
    const int w = 18, h = 26;
    const Rgba back = channels(style::kCardBack), line = channels(style::kCardBackLine);
    return painted(name, w, h, [=](double x, double y) -> std::optional<Rgba> {
        if (!inRoundedRect(x, y, w, h, 3)) return std::nullopt;
        if (!inRoundedRect(x - 1.5, y - 1.5, w - 3, h - 3, 2)) return line;
        // A frame one pixel wide, between the boxes inset by 4 and by 5 pixels.
        return inRoundedRect(x - 4, y - 4, w - 8, h - 8, 1) && !inRoundedRect(x - 5, y - 5, w - 10, h - 10, 1)
                   ? line
                   : back;
    });
}

// Face i of the deck order (suits as kCardSuitLetters, values 2..14 within each) in one ink set.
engine::Sprite::Painter facePainter(size_t i, CardInk ink) {
    // With values 2 to 14 there are 13 per suit, so i = 15 is the second suit letter (15 / 13 = 1)
    // with value 2 + 2 = 4.
    constexpr size_t kValues = kHighestCardValue - kLowestCardValue + 1;
    const CardType suit = cardTypeOfName(std::string(1, kCardSuitLetters[i / kValues]));
    const int value = kLowestCardValue + static_cast<int>(i % kValues);
    return [=] { return drawCardFace(suit, value, ink).rgba; };
}

// The led-suit marks in deck suit order; their inks follow the faces'.
const std::vector<engine::SpriteRef>& ledSuitArt() {
    static const std::vector<engine::SpriteRef> art = [] {
        std::vector<engine::SpriteRef> all;
        for (char letter : kCardSuitLetters) {
            const std::string suit(1, letter);
            // Starts in the two-colour inks, the set that paintedInk also starts with; the two
            // have to agree, or paintFaces would skip a repaint that is needed.
            all.push_back(engine::Sprite::painted(kArtLedSuitPrefix + suit, kLedSuitPixels, kLedSuitPixels,
                                                  ledSuitPainter(cardTypeOfName(suit), CardInk::TwoColour)));
        }
        return all;
    }();
    return art;
}

// Every engine of the process (tests make many) shares the pictures, each painted once at most.
const std::vector<engine::SpriteRef>& drawnArt() {
    static const std::vector<engine::SpriteRef> art = [] {
        std::vector<engine::SpriteRef> all;
        const auto names = allCardNames();
        // The faces must stay first and in this order: paintFaces reaches them as entries 0 to 51
        // and gives entry i the painter for face i.
        for (size_t i = 0; i < names.size(); ++i)
            all.push_back(engine::Sprite::painted(kCardFolder + names[i], kCardArtWidth, kCardArtHeight,
                                                  facePainter(i, CardInk::TwoColour)));
        all.push_back(engine::Sprite::painted(kArtCardBack, kCardArtWidth, kCardArtHeight,
                                              [] { return drawCardBack().rgba; }));
        all.push_back(felt(kArtTableFelt, 640, 360));
        all.push_back(disc(kArtSeatBackground, 132, {24, 30, 44, 230}, {240, 200, 90, 255}, 4));
        all.push_back(disc(kArtSeatPlaceholder, 132, {0, 0, 0, 90}, {255, 255, 255, 120}, 3));
        all.push_back(profile(kArtDefaultProfile));
        all.push_back(glow(kArtSeatGlow, 176));
        all.push_back(ring(kArtTurnRing, 150, 9));
        all.push_back(panel(kArtCountPanel, 44, 34, 8, {20, 20, 28, 230}, {240, 200, 90, 255}));
        all.push_back(panel(kArtGiftSlot, 48, 48, 10, {255, 255, 255, 40}, {255, 255, 255, 120}));
        all.push_back(dealerTag(kArtDealerTag));
        all.push_back(panel(kArtChipLabel, 90, 36, 16, {30, 20, 10, 220}, {250, 205, 60, 255}));
        all.push_back(chipStack(kArtChipStack));
        all.push_back(panel(kArtStatusPanel, 520, 44, 20, {0, 0, 0, 160}, {255, 255, 255, 60}));
        all.push_back(disc(kArtButtonRound, 64, {30, 40, 60, 235}, {240, 200, 90, 255}, 3));
        all.push_back(panel(kArtButtonWide, 150, 60, 18, {30, 40, 60, 235}, {240, 200, 90, 255}));
        all.push_back(leadRim(kArtLeadRim));
        // These are the same sprites that ledSuitArt holds, so a repaint through that list also
        // reaches the ones in the catalogues.
        for (const engine::SpriteRef& suit : ledSuitArt()) all.push_back(suit);
        all.push_back(pileMark(kArtPileMark));
        all.push_back(disc(kArtTurnDim, 112, {0, 0, 0, 150}, {0, 0, 0, 150}, 0));
        all.push_back(panel(kArtPlaceBadge, 88, 34, 14, channels(style::kGold), channels(style::kGoldDeep)));
        all.push_back(panel(kArtYourTurn, 210, 44, 20, channels(style::kGold), channels(style::kGoldDeep)));
        all.push_back(countCardBack(kArtCountCardBack));
        all.push_back(panel(kArtPotArea, 228, 100, 18, {0, 0, 0, 120}, channels(style::kGoldDeep)));
        return all;
    }();
    return art;
}

}  // namespace

namespace {

constexpr size_t kFaceCount = 52;

// Shared by the process, as the pictures are; it tells what they are painted with, not what the
// preferences ask for.
CardInk& paintedInk() {
    static CardInk ink = CardInk::TwoColour;
    return ink;
}

// The shared face pictures are painted again, in the new ink set, when next drawn.
void paintFaces(CardInk ink) {
    if (paintedInk() == ink) return;
    const auto& art = drawnArt();
    // Four-colour faces are other pictures under the same names; their paint key tells them apart.
    const bool four = ink == CardInk::FourColour;
    for (size_t i = 0; i < kFaceCount; ++i)
        art[i]->setPainter(kCardArtWidth, kCardArtHeight, facePainter(i, ink), four ? art[i]->name() + "@four-colour" : "");
    // ledSuitArt was filled by walking kCardSuitLetters, so index i means the same suit in both.
    for (size_t i = 0; i < ledSuitArt().size(); ++i)
        ledSuitArt()[i]->setPainter(kLedSuitPixels, kLedSuitPixels,
                                    ledSuitPainter(cardTypeOfName(std::string(1, kCardSuitLetters[i])), ink),
                                    four ? ledSuitArt()[i]->name() + "@four-colour" : "");
    paintedInk() = ink;
}

// A missing key, or a value other than 1, means the two-colour deck.
CardInk preferredInk() {
    return engine::prefs().getInt(kFourColourDeckKey, 0) == 1 ? CardInk::FourColour : CardInk::TwoColour;
}

}  // namespace

void registerTableArt() {
    engine::SpriteCatalog& catalog = engine::Engine::current()->sprites();
    // The card back stands for the whole set: if this catalogue has it, the rest was added in the
    // same loop.
    if (!catalog.has(kArtCardBack)) {
        // Engines of one process share the pictures; only the faces' inks ever change.
        for (const engine::SpriteRef& sprite : drawnArt()) catalog.add(sprite);
    }
    // Runs on every call, even when the pictures are already registered, since the preference may
    // differ from the inks last painted. The pictures are shared, so the latest call sets the inks
    // for all engines in the process.
    paintFaces(preferredInk());
}

// This works before registerTableArt too: paintFaces builds the shared pictures itself when the
// inks change, and a later registration finds them already right.
void setFourColourDeck(bool on) {
    engine::prefs().setInt(kFourColourDeckKey, on ? 1 : 0);
    engine::prefs().save();
    paintFaces(on ? CardInk::FourColour : CardInk::TwoColour);
}

bool fourColourDeck() {
    return preferredInk() == CardInk::FourColour;
}

// Needs a current engine, and does not register the drawn pictures itself, so registerTableArt
// should have run for this engine first.
engine::SpriteRef tableSprite(const std::string& name) {
    return engine::Engine::current()->sprites().get(name);
}

std::vector<engine::SpriteRef> cardFacePictures() {
    // Registering first makes sure the names below find the drawn faces, whatever the caller has
    // done before.
    registerTableArt();
    std::vector<engine::SpriteRef> faces;
    for (const std::string& name : allCardNames()) faces.push_back(tableSprite(kCardFolder + name));
    return faces;
}
