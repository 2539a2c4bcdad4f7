/*
 * Builds each rank character as polylines by joining straight points with sampled elliptic arcs,
 * all laid out in the unit box. rankGlyph picks the strokes; arc supplies the curves, and six is
 * shared by the 6 and, through turned, the 9. Nothing is cached, so each call returns fresh
 * vectors.
 */
#include "table/CardFaceArtGlyphs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// An elliptic arc from angle `from` to `to` (degrees; 0 right, 90 down, since y grows downwards).
GlyphStroke arc(double cx, double cy, double rx, double ry, double from, double to) {
    GlyphStroke s;
    // One segment per 6 degrees, at least two: a full circle gets 60 segments, and its 61st point
    // lands on the first, closing the ring.
    const int steps = std::max(2, static_cast<int>(std::abs(to - from) / 6));
    for (int i = 0; i <= steps; ++i) {
        double t = (from + (to - from) * i / steps) * std::numbers::pi / 180;
        s.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return s;
}

// The same strokes turned half round: a 9 is a 6 upside down.
std::vector<GlyphStroke> turned(std::vector<GlyphStroke> strokes) {
    for (GlyphStroke& s : strokes)
        for (GlyphPoint& p : s) p = {1 - p.x, 1 - p.y};
    return strokes;
}

std::vector<GlyphStroke> six() {
    // The stem's arc starts at 180 degrees, x 0.62 - 0.56 = 0.06, which is the bowl's left edge at
    // y 0.7, so the two strokes meet there.
    return {arc(0.5, 0.7, 0.44, 0.3, 0, 360), arc(0.62, 0.7, 0.56, 0.68, 180, 282)};
}

}  // namespace

std::vector<GlyphStroke> rankGlyph(char ch) {
    switch (ch) {
        case '0':
            return {arc(0.5, 0.5, 0.48, 0.5, 0, 360)};
        case '1':
            return {{{0.18, 0.24}, {0.6, 0.0}, {0.6, 1.0}}};
        case '2': {
            // Angles run past 360 to keep the sweep clockwise; ending at 20 instead of 380 would
            // draw the arc backwards.
            GlyphStroke s = arc(0.5, 0.29, 0.44, 0.29, 195, 380);
            s.push_back({0.04, 1.0});
            s.push_back({0.98, 1.0});
            return {s};
        }
        case '3':
            return {arc(0.5, 0.26, 0.4, 0.26, 200, 450), arc(0.5, 0.73, 0.46, 0.27, 270, 515)};
        case '4':
            return {{{0.74, 1.0}, {0.74, 0.0}, {0.02, 0.7}, {1.0, 0.7}}};
        case '5': {
            GlyphStroke s{{0.9, 0.0}, {0.2, 0.0}, {0.14, 0.46}};
            GlyphStroke bowl = arc(0.52, 0.68, 0.44, 0.32, 218, 510);
            s.insert(s.end(), bowl.begin(), bowl.end());
            return {s};
        }
        case '6':
            return six();
        case '7':
            return {{{0.0, 0.0}, {1.0, 0.0}, {0.38, 1.0}}};
        case '8':
            return {arc(0.5, 0.25, 0.38, 0.25, 0, 360), arc(0.5, 0.72, 0.46, 0.28, 0, 360)};
        case '9':
            return turned(six());
        case 'J': {
            GlyphStroke s{{0.36, 0.0}, {0.84, 0.0}};
            GlyphStroke hook{{0.7, 0.0}, {0.7, 0.68}};
            // At 0 degrees the curve starts at (0.7, 0.68), the stem's last point, so both join
            // into one stroke.
            GlyphStroke curve = arc(0.4, 0.68, 0.3, 0.32, 0, 170);
            hook.insert(hook.end(), curve.begin(), curve.end());
            return {s, hook};
        }
        case 'Q':
            return {arc(0.5, 0.47, 0.48, 0.47, 0, 360), {{0.56, 0.7}, {0.98, 1.0}}};
        case 'K':
            return {{{0.1, 0.0}, {0.1, 1.0}}, {{0.92, 0.0}, {0.1, 0.64}}, {{0.38, 0.42}, {0.96, 1.0}}};
        case 'A':
            return {{{0.0, 1.0}, {0.5, 0.0}, {1.0, 1.0}}, {{0.2, 0.66}, {0.8, 0.66}}};
        default:
            return {};
    }
}
