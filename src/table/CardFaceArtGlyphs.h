#pragma once
// The ranks printed on the faces, as strokes of a bold face: polylines in a unit box (x right,
// y down, both 0..1) that the face painter draws with a round pen, anti-aliased. Strokes scale
// smoothly to any index size and stay pixel-identical from run to run, which a dot font (stepped
// edges) and a system font (one more file the painter would depend on) do not.
#include <vector>

struct GlyphPoint {
    double x, y;
};
using GlyphStroke = std::vector<GlyphPoint>;

// The strokes of one rank character ('0'..'9', 'J', 'Q', 'K', 'A'); empty for anything else.
std::vector<GlyphStroke> rankGlyph(char ch);
