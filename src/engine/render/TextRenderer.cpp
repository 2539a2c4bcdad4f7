/*
 * Lays out and rasterizes label text with SDL_ttf over a chain of three Noto fonts. Markup becomes
 * a list of items, one per code point with its font and colour; layout() splits them into
 * paragraphs and wrapped lines, and render() draws each line as runs of one font and colour.
 * measure() shares that layout, so its sizes match the bitmap. Opened fonts are cached per index,
 * weight and pixel size until destruction. Unless all three regular fonts opened in the
 * constructor, the public text calls return empty results.
 */
#include "engine/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <tuple>

#include "engine/core/Utf8.h"

namespace engine {

namespace {

// A row's place is its chain index: ChainFont values are cast to it, and kScriptTags has to keep
// the same order.
constexpr const char* kFontFiles[kChainFontCount][2] = {
    {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"},
    {"NotoSansGurmukhi-Regular.ttf", "NotoSansGurmukhi-Bold.ttf"},
    {"NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf"},
};
constexpr const char* kScriptTags[kChainFontCount] = {"Latn", "Guru", "Deva"};
// Size at which glyph coverage is asked; coverage does not depend on size.
constexpr int kProbeSize = 16;

// Decides how a code point finds its font: by its script, from its neighbour, or by the order of
// the chain.
enum class CharClass { Letter, Gurmukhi, Devanagari, Neutral, Mark };

CharClass classify(char32_t cp) {
    if (cp >= 0x0A00 && cp <= 0x0A7F) return CharClass::Gurmukhi;
    // The gap in the first range leaves out 0964 and 0965, the dandas, so that they reach the
    // neutral test below.
    if ((cp >= 0x0900 && cp <= 0x0963) || (cp >= 0x0966 && cp <= 0x097F) || (cp >= 0xA8E0 && cp <= 0xA8FF))
        return CharClass::Devanagari;
    if (cp >= 0x0300 && cp <= 0x036F) return CharClass::Mark;
    // Dandas, joiners, the dotted circle and punctuation are shared by the scripts around them.
    if (cp == 0x0964 || cp == 0x0965 || cp == 0x200C || cp == 0x200D || cp == 0x25CC || cp == 0xA0)
        return CharClass::Neutral;
    // ASCII digits, spaces and punctuation are neutral, so "7" between Gurmukhi words can stay in
    // their font.
    if (cp < 0x80 && !((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))) return CharClass::Neutral;
    if (cp >= 0x2000 && cp <= 0x206F) return CharClass::Neutral;
    return CharClass::Letter;
}

// True when a line may not break just before `cp` (it continues the cluster of `prev`).
bool continuesCluster(char32_t prev, char32_t cp) {
    auto mark = [](char32_t c) {
        return (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F) || (c >= 0x0951 && c <= 0x0957) ||
               (c >= 0x0962 && c <= 0x0963) || (c >= 0x0A01 && c <= 0x0A03) || (c >= 0x0A3C && c <= 0x0A51) ||
               c == 0x0A70 || c == 0x0A71 || c == 0x0A75 || (c >= 0x0300 && c <= 0x036F) || c == 0x200C ||
               c == 0x200D;
    };
    // After a virama (094D, 0A4D) the next consonant may join into a conjunct: in 0915 094D 0937
    // no break is allowed before either of the last two.
    return mark(cp) || prev == 0x094D || prev == 0x0A4D || prev == 0x200D;
}

// Newlines are kept as items too; layout() uses them to separate paragraphs.
struct Item {
    char32_t cp;
    int font;
    Rgba color;
};

std::string utf8Of(const std::vector<Item>& items, size_t a, size_t b) {
    std::string s;
    for (size_t i = a; i < b; ++i) utf8::append(s, items[i].cp);
    return s;
}

SDL_Color sdlColor(Rgba c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

// Copies a TTF surface into the bitmap at (x, y), keeping the more opaque pixel where runs overlap.
void compose(Bitmap& dst, SDL_Surface* src, int x, int y) {
    SDL_Surface* s = src;
    SDL_Surface* converted = nullptr;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        // When the conversion fails the run is left out and the bitmap stays as it was.
        if (!converted) return;
        s = converted;
    }
    SDL_LockSurface(s);
    for (int sy = 0; sy < s->h; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= dst.height) continue;
        // Rows are stepped by pitch, since a surface may pad its rows beyond the width.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + sy * s->pitch);
        for (int sx = 0; sx < s->w; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= dst.width) continue;
            uint32_t p = row[sx];
            uint32_t& d = dst.pixels[size_t(dy) * size_t(dst.width) + size_t(dx)];
            // Pixels are replaced, not blended. A fully transparent one can't win, so the empty
            // box around one run doesn't erase its neighbour.
            if ((p >> 24) > (d >> 24)) d = p;
        }
    }
    SDL_UnlockSurface(s);
    // Frees just the copy made here; the source surface stays with the caller.
    if (converted) SDL_FreeSurface(converted);
}

}  // namespace

std::string findNotoFontDir(const std::string& setting) {
    // The setting is tried first, then the environment, then system folders. A setting without the
    // fonts isn't an error, as the search simply goes on.
    std::vector<std::string> candidates;
    if (!setting.empty()) candidates.push_back(setting);
    if (const char* env = std::getenv("CARDGAME_FONT_DIR"); env && *env) candidates.emplace_back(env);
    for (const char* d : {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/noto",
                          "/usr/local/share/fonts/noto", "/usr/share/fonts/opentype/noto"})
        candidates.emplace_back(d);
    for (const auto& dir : candidates) {
        std::error_code ec;
        bool all = true;
        // Only the regular files are required, because font() falls back to them when a bold one
        // is missing.
        for (const auto& f : kFontFiles)
            if (!std::filesystem::exists(std::filesystem::path(dir) / f[0], ec)) all = false;
        if (all) return dir;
    }
    return {};
}

struct TextRenderer::Impl {
    std::string dir;
    std::string error;
    bool ttfInit = false;
    bool ready = false;
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts;  // (chain index, bold, pixel size)

    // Opens a font on first use. A bold face that can't be opened is answered with the regular
    // one, which is stored under its own key alone, so the destructor closes it once. Failures
    // return null and aren't stored.
    TTF_Font* font(int index, bool bold, int px) {
        auto key = std::make_tuple(index, bold, px);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        auto path = (std::filesystem::path(dir) / kFontFiles[index][bold ? 1 : 0]).string();
        TTF_Font* f = TTF_OpenFont(path.c_str(), px);
        if (!f && bold) return font(index, false, px);
        if (!f) {
            error = std::string("cannot open ") + path + ": " + TTF_GetError();
            return nullptr;
        }
        // Script and direction are fixed per font for the shaper, which forms the conjuncts and
        // reorders vowel signs by them.
        TTF_SetFontScriptName(f, kScriptTags[index]);
        TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        fonts[key] = f;
        return f;
    }

    // Coverage is asked of the regular face and taken to hold for bold as well.
    bool provides(int index, char32_t cp) {
        TTF_Font* f = font(index, false, kProbeSize);
        return f && TTF_GlyphIsProvided32(f, cp);
    }

    // A preferred index of -1 means no preference. When no font has the code point the result is
    // still a valid index, so the text keeps its place in a run and missingGlyphs() can report it.
    int firstProviding(char32_t cp, int preferred) {
        if (preferred >= 0 && provides(preferred, cp)) return preferred;
        for (int i = 0; i < kChainFontCount; ++i)
            if (provides(i, cp)) return i;
        return preferred >= 0 ? preferred : 0;
    }

    std::vector<Item> items(std::string_view markup, Rgba base, bool rich = true) {
        std::vector<Item> out;
        auto spans =
            rich ? parseColorMarkup(markup, base) : std::vector<ColorSpan>{{std::string(markup), base}};
        for (const auto& span : spans) {
            for (char32_t cp : decodeUtf8(span.text)) {
                // At the start of the text or after a newline there is no neighbour to follow, so
                // neutral characters there use the chain order.
                int prevFont = out.empty() || out.back().cp == U'\n' ? -1 : out.back().font;
                int f;
                switch (classify(cp)) {
                    case CharClass::Gurmukhi:
                        f = firstProviding(cp, int(ChainFont::Gurmukhi));
                        break;
                    case CharClass::Devanagari:
                        f = firstProviding(cp, int(ChainFont::Devanagari));
                        break;
                    case CharClass::Mark:
                        // A combining mark stays with the font of its base even if that font lacks
                        // it: in another run the two couldn't be shaped together.
                        f = prevFont >= 0 ? prevFont : firstProviding(cp, -1);
                        break;
                    case CharClass::Neutral:
                        // Follows the font before it if that has the glyph, so a space between two
                        // Gurmukhi words doesn't split their run.
                        f = firstProviding(cp, prevFont);
                        break;
                    default:
                        f = firstProviding(cp, -1);
                        break;
                }
                out.push_back({cp, f, span.color});
            }
        }
        return out;
    }

    // Adds up whole runs of one font, as shaping makes a run's width differ from the sum of its
    // characters. A font that can't be opened adds 0.
    int width(const std::vector<Item>& it, size_t a, size_t b, bool bold, int px) {
        int w = 0;
        size_t i = a;
        while (i < b) {
            size_t j = i + 1;
            while (j < b && it[j].font == it[i].font) ++j;
            int rw = 0, rh = 0;
            if (TTF_Font* f = font(it[i].font, bold, px)) TTF_SizeUTF8(f, utf8Of(it, i, j).c_str(), &rw, &rh);
            w += rw;
            i = j;
        }
        return w;
    }

    // Covers the items [a, b); the width is in pixels.
    struct Line {
        size_t a, b;
        int width;
    };

    // Greedy word wrap of one paragraph [a, b); words longer than the width break between clusters.
    void wrap(const std::vector<Item>& it, size_t a, size_t b, bool bold, int px, int maxW,
              std::vector<Line>& out) {
        if (maxW <= 0) {
            out.push_back({a, b, width(it, a, b, bold, px)});
            return;
        }
        // i is the scan position and lineEnd the end of the last word accepted. While both ends
        // are equal the line holds no word yet.
        size_t lineStart = a;
        size_t i = a;
        size_t lineEnd = a;  // end of the last word that fits
        while (i < b) {
            size_t wordStart = i;
            while (wordStart < b && it[wordStart].cp == U' ') ++wordStart;
            size_t wordEnd = wordStart;
            while (wordEnd < b && it[wordEnd].cp != U' ') ++wordEnd;
            // Just spaces are left, and they don't become part of a line.
            if (wordStart == wordEnd) break;
            // Measures from the start of the line, so the spaces between its words count too.
            if (width(it, lineStart, wordEnd, bold, px) <= maxW) {
                lineEnd = wordEnd;
                i = wordEnd;
                continue;
            }
            if (lineEnd > lineStart) {  // close the line before this word
                out.push_back({lineStart, lineEnd, width(it, lineStart, lineEnd, bold, px)});
                // The next line begins at the word itself, dropping the spaces at the break: if
                // "aa bb cc" has room for "aa bb", the lines are [0, 5) and [6, 8).
                lineStart = lineEnd = wordStart;
                i = wordStart;
                continue;
            }
            // The word alone is too wide: cut it at the last cluster boundary that fits.
            size_t cut = wordStart + 1;
            // The cut starts one item in, so a line takes at least one code point even when none
            // fits; otherwise the loop would not advance. The step after this loop then moves the
            // cut past marks that belong to the last cluster.
            for (size_t k = wordStart + 1; k < wordEnd; ++k) {
                if (continuesCluster(it[k - 1].cp, it[k].cp)) continue;
                if (width(it, wordStart, k, bold, px) > maxW) break;
                cut = k;
            }
            while (cut < wordEnd && continuesCluster(it[cut - 1].cp, it[cut].cp)) ++cut;
            out.push_back({wordStart, cut, width(it, wordStart, cut, bold, px)});
            lineStart = lineEnd = cut;
            i = cut;
        }
        // The last test gives an empty paragraph its own empty line. After a word was cut exactly
        // at the end, lineStart has moved on and no extra line appears.
        if (lineEnd > lineStart || out.empty() || lineStart == a)
            out.push_back({lineStart, lineEnd, width(it, lineStart, lineEnd, bold, px)});
    }

    struct Layout {
        std::vector<Item> items;
        std::vector<Line> lines;
        std::vector<int> lineHeights, ascents, descents;
        int width = 0, height = 0;
    };

    Layout layout(std::string_view markup, const TextStyle& st, float scale) {
        Layout L;
        // Size 24 at scale 1.5 gives 36 pixels; tiny sizes stay at 1 or more. render() repeats
        // this formula and must keep to it, or it would draw at another size than was measured.
        int px = std::max(1, int(std::lround(st.size * scale)));
        // Rounded down, so that lines don't grow past the box.
        int maxW = st.wrapWidth > 0 ? int(std::floor(st.wrapWidth * scale)) : 0;
        L.items = items(markup, st.color, st.rich);
        size_t p = 0;
        const auto& it = L.items;
        while (true) {
            size_t e = p;
            while (e < it.size() && it[e].cp != U'\n') ++e;
            wrap(it, p, e, st.bold, px, maxW, L.lines);
            // Tested after wrapping, so text that ends in a newline still gets a last, empty line.
            if (e >= it.size()) break;
            p = e + 1;
        }
        for (const auto& line : L.lines) {
            int asc = 0, desc = 0, skip = 0;
            bool any = false;
            for (size_t i = line.a; i < line.b; ++i) {
                // Metrics belong to the font, so the first item of a run is enough.
                if (i > line.a && it[i].font == it[i - 1].font) continue;
                if (TTF_Font* f = font(it[i].font, st.bold, px)) {
                    asc = std::max(asc, TTF_FontAscent(f));
                    // SDL_ttf reports the descent as a negative number below the baseline.
                    desc = std::max(desc, -TTF_FontDescent(f));
                    skip = std::max(skip, TTF_FontLineSkip(f));
                    any = true;
                }
            }
            // A line without items still needs height, which it takes from the first font in the
            // chain.
            if (!any) {
                if (TTF_Font* f = font(0, st.bold, px)) {
                    asc = TTF_FontAscent(f);
                    desc = -TTF_FontDescent(f);
                    skip = TTF_FontLineSkip(f);
                }
            }
            // Spacing can widen a line but not push it below ascent plus descent: with 39, 11 and
            // a skip of 50, a spacing of 1.2 gives 60, and 0.8 gives 50 instead of 40.
            int h = std::max(asc + desc, int(std::lround(skip * st.lineSpacing)));
            L.lineHeights.push_back(h);
            L.ascents.push_back(asc);
            L.descents.push_back(desc);
            L.width = std::max(L.width, line.width);
            L.height += h;
        }
        // Text with nothing to show measures 0×0, and render() then returns an empty bitmap.
        bool blank = std::all_of(L.lines.begin(), L.lines.end(), [](const Line& l) { return l.width == 0; });
        if (blank) L.width = L.height = 0;
        return L;
    }
};

TextRenderer::TextRenderer(std::string fontDir) : impl_(std::make_unique<Impl>()) {
    impl_->dir = findNotoFontDir(fontDir);
    if (TTF_Init() != 0) {
        impl_->error = std::string("TTF_Init: ") + TTF_GetError();
        return;
    }
    // Kept apart from ready, so that the destructor balances TTF_Init() even when the fonts are
    // missing.
    impl_->ttfInit = true;
    if (impl_->dir.empty()) {
        impl_->error = "Noto fonts not found (install fonts-noto-core or set CARDGAME_FONT_DIR)";
        return;
    }
    bool all = true;
    // Stops opening at the first failure, so error() names that font.
    for (int i = 0; i < kChainFontCount; ++i) all = all && impl_->font(i, false, kProbeSize);
    impl_->ready = all;
}

TextRenderer::~TextRenderer() {
    // Fonts have to be closed before SDL_ttf is shut down.
    for (auto& [k, f] : impl_->fonts) TTF_CloseFont(f);
    if (impl_->ttfInit) TTF_Quit();
}

bool TextRenderer::ready() const {
    return impl_->ready;
}
const std::string& TextRenderer::fontDir() const {
    return impl_->dir;
}
std::string TextRenderer::error() const {
    return impl_->error;
}

std::vector<TextRun> TextRenderer::itemize(std::string_view markup, Rgba base) const {
    std::vector<TextRun> runs;
    if (!impl_->ready) return runs;
    auto it = impl_->items(markup, base);
    // A run ends where the font or the colour changes. Newlines stay inside the run's text.
    for (size_t i = 0; i < it.size();) {
        size_t j = i + 1;
        while (j < it.size() && it[j].font == it[i].font && it[j].color == it[i].color) ++j;
        runs.push_back({ChainFont(it[i].font), utf8Of(it, i, j), it[i].color});
        i = j;
    }
    return runs;
}

std::vector<MissingGlyph> TextRenderer::missingGlyphs(std::string_view markup) const {
    std::vector<MissingGlyph> out;
    if (!impl_->ready) return out;
    for (const auto& item : impl_->items(markup, {})) {
        // Line breaks and joiners have no picture of their own, so a font without them isn't
        // lacking anything.
        if (item.cp == U'\n' || item.cp == 0x200C || item.cp == 0x200D) continue;
        if (!impl_->provides(item.font, item.cp)) out.push_back({item.cp, ChainFont(item.font)});
    }
    return out;
}

std::pair<int, int> TextRenderer::measure(std::string_view markup, const TextStyle& style, float scale) {
    if (!impl_->ready) return {0, 0};
    auto L = impl_->layout(markup, style, scale);
    return {L.width, L.height};
}

Bitmap TextRenderer::render(std::string_view markup, const TextStyle& style, float scale) {
    Bitmap bmp;
    if (!impl_->ready) return bmp;
    auto L = impl_->layout(markup, style, scale);
    if (L.width == 0 || L.height == 0) return bmp;
    // Counts calls that really rasterize; blank text has returned by now.
    ++rasterizeCount_;
    int px = std::max(1, int(std::lround(style.size * scale)));
    bmp.width = L.width;
    bmp.height = L.height;
    bmp.pixels.assign(size_t(bmp.width) * size_t(bmp.height), 0);
    int top = 0;
    const auto& it = L.items;
    for (size_t li = 0; li < L.lines.size(); ++li) {
        const auto& line = L.lines[li];
        // Alignment is relative to the widest line, not to the wrap width; the caller places the
        // finished bitmap.
        int x = style.align == LineAlign::Left    ? 0
                : style.align == LineAlign::Right ? L.width - line.width
                                                  : (L.width - line.width) / 2;
        // Extra line spacing is split above and below: height 60 with ascent 39 and descent 11
        // puts the baseline at 5 + 39 = 44.
        int baseline = top + (L.lineHeights[li] - L.ascents[li] - L.descents[li]) / 2 + L.ascents[li];
        for (size_t i = line.a; i < line.b;) {
            size_t j = i + 1;
            while (j < line.b && it[j].font == it[i].font && it[j].color == it[i].color) ++j;
            TTF_Font* f = impl_->font(it[i].font, style.bold, px);
            std::string text = utf8Of(it, i, j);
            int rw = 0, rh = 0;
            if (f && TTF_SizeUTF8(f, text.c_str(), &rw, &rh) == 0 && rw > 0) {
                if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), sdlColor(it[i].color))) {
                    // Starting each run its own ascent above the baseline lets fonts of different
                    // heights sit on one line.
                    compose(bmp, s, x, baseline - TTF_FontAscent(f));
                    SDL_FreeSurface(s);
                }
            }
            // rw is still 0 if the font couldn't be opened, so the following runs move up.
            x += rw;
            i = j;
        }
        top += L.lineHeights[li];
    }
    return bmp;
}

// Places glyphs one by one by their advance, in a single font and white, without shaping, wrapping
// or fallback.
Bitmap TextRenderer::renderUnshaped(std::string_view text, float pixelSize, ChainFont chainFont) {
    Bitmap bmp;
    if (!impl_->ready) return bmp;
    TTF_Font* f = impl_->font(int(chainFont), false, std::max(1, int(std::lround(pixelSize))));
    if (!f) return bmp;
    auto cps = decodeUtf8(text);
    std::vector<int> xs;
    int x = 0;
    for (char32_t cp : cps) {
        xs.push_back(x);
        int minx, maxx, miny, maxy, adv = 0;
        TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv);
        // adv starts at 0, so a glyph without metrics takes no room, and a negative advance can't
        // move the pen back.
        x += std::max(adv, 0);
    }
    bmp.width = x + TTF_FontHeight(f);  // room for marks that hang past their zero advance
    bmp.height = TTF_FontHeight(f);
    bmp.pixels.assign(size_t(bmp.width) * size_t(bmp.height), 0);
    for (size_t i = 0; i < cps.size(); ++i) {
        if (SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cps[i], SDL_Color{255, 255, 255, 255})) {
            compose(bmp, s, xs[i], 0);
            SDL_FreeSurface(s);
        }
    }
    return bmp;
}

}  // namespace engine
