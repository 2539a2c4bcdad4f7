/*
 * Paints the coin pictures pixel by pixel and adds them to the engine's sprite catalogue.
 * Registration takes its names from medalPicture, so a caller asking for a placing gets the name
 * the picture was stored under.
 */
#include "table/ResultArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Style.h"
#include "engine/Engine.h"

namespace {

constexpr int kMedalSide = 64;
constexpr std::array<style::Hex, 3> kMetals{style::kMedalGold, style::kMedalSilver, style::kMedalBronze};

// A coin: the metal with a darker rim and a pale upper-left sheen. Edges are antialiased by the
// pixel's distance to the circle, so one sample a pixel is enough.
std::vector<std::uint8_t> medal(style::Hex metal) {
    const int s = kMedalSide;
    // With a side of 64 the centre is 32, the coin's radius 31 and the rim starts at 26, which
    // leaves a pixel of margin for the soft edge.
    const double c = s / 2.0, outer = c - 1, rim = outer - 5;
    std::vector<std::uint8_t> px(static_cast<size_t>(s) * s * 4, 0);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c, d = std::sqrt(dx * dx + dy * dy);
            // Full cover ends half a pixel inside the circle and fades out half a pixel beyond it:
            // distance 30.5 gives 1, 31 gives 0.5 and 31.5 gives 0.
            const double cover = std::clamp(outer - d + 0.5, 0.0, 1.0);
            if (cover <= 0) continue;
            // Only pixels with a negative dx + dy are brightened: at dx = dy = -13 the shade is 1
            // + 0.25 * 26 / 52 = 1.125.
            double shade = d > rim ? 0.7 : 1.0 + 0.25 * std::max(0.0, -(dx + dy) / (2 * rim));
            shade = std::min(shade, 1.25);
            std::uint8_t* p = &px[(static_cast<size_t>(y) * s + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::min(255.0, style::red(metal) * shade));
            p[1] = static_cast<std::uint8_t>(std::min(255.0, style::green(metal) * shade));
            p[2] = static_cast<std::uint8_t>(std::min(255.0, style::blue(metal) * shade));
            p[3] = static_cast<std::uint8_t>(std::lround(cover * 255));
        }
    return px;
}

}  // namespace

std::string medalPicture(int place) {
    if (place < 1 || place > static_cast<int>(kMetals.size())) return {};
    return "Result/medal-" + std::to_string(place);
}

void registerResultArt() {
    engine::SpriteCatalog& catalog = engine::Engine::current()->sprites();
    // The medals are added together, so finding the first one stands for all of them.
    if (catalog.has(medalPicture(1))) return;
    for (int place = 1; place <= static_cast<int>(kMetals.size()); ++place) {
        const style::Hex metal = kMetals[static_cast<size_t>(place - 1)];
        catalog.add(engine::Sprite::painted(medalPicture(place), kMedalSide, kMedalSide, [metal] { return medal(metal); }));
    }
}
