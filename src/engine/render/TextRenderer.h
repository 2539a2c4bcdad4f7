#pragma once
// Text through SDL_ttf (built with HarfBuzz): the font chain Noto Sans -> Noto Sans Gurmukhi -> Noto Sans
// Devanagari, one font per run of script, `<color=#RRGGBB>` spans, alignment and word wrapping.
// Output is a straight-alpha ARGB bitmap; the caller caches it (see TextCache).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/TextMarkup.h"

namespace engine {

enum class LineAlign { Left, Center, Right };

struct TextStyle {
    float size = 24.f;  // pixel height of the em, in design pixels
    bool bold = false;
    Rgba color;
    LineAlign align = LineAlign::Left;
    bool rich = true;       // false shows markup as written
    float wrapWidth = 0.f;  // design pixels; 0 keeps every paragraph on one line
    float lineSpacing = 1.f;
    bool operator==(const TextStyle&) const = default;
};

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, straight alpha, row-major
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t alpha(int x, int y) const { return uint8_t(at(x, y) >> 24); }
};

// Members of the chain, in the order they are tried.
enum class ChainFont { Sans = 0, Gurmukhi = 1, Devanagari = 2 };
inline constexpr int kChainFontCount = 3;

struct TextRun {
    ChainFont font;
    std::string text;  // UTF-8
    Rgba color;
};

struct MissingGlyph {
    char32_t codepoint;
    ChainFont font;  // the font the codepoint was given to
};

class TextRenderer {
  public:
    // fontDir: folder holding the Noto files; empty means $CARDGAME_FONT_DIR, then the system folders.
    explicit TextRenderer(std::string fontDir = {});
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // False when a font of the chain could not be opened; rendering then yields empty bitmaps.
    bool ready() const;
    const std::string& fontDir() const;
    std::string error() const;

    // The runs the text is shaped in: each one font, one color, one script.
    std::vector<TextRun> itemize(std::string_view markup, Rgba base = {}) const;
    // Codepoints that have no glyph in the font chosen for them (they would draw as boxes).
    std::vector<MissingGlyph> missingGlyphs(std::string_view markup) const;

    // scale: output pixels per design pixel (the window's high-DPI factor times the letterbox scale).
    Bitmap render(std::string_view markup, const TextStyle& style, float scale = 1.f);
    // Width and height of render()'s result, in output pixels, without rasterizing.
    std::pair<int, int> measure(std::string_view markup, const TextStyle& style, float scale = 1.f);

    // Draws each codepoint's own glyph one after another with no shaping: the reference the
    // shaping check compares against.
    Bitmap renderUnshaped(std::string_view text, float pixelSize, ChainFont font);

    // How many times text was rasterized (a cache hit does not count).
    int rasterizeCount() const { return rasterizeCount_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int rasterizeCount_ = 0;
};

// Where the Noto files were found ("" when nowhere): setting, then $CARDGAME_FONT_DIR, then system folders.
std::string findNotoFontDir(const std::string& setting = {});

}  // namespace engine
