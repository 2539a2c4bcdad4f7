// The local hand as drawn on the table scenes, at every phone shape the game is checked on: each
// card leaves its index strip uncovered, the rank in it is tall enough to read, the cards that
// may be played wear the gold rim, and a dimmed red card still reads red (not brown).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/SceneShots.h"
#include "engine/render/TextRenderer.h"
#include "table/HandLayout.h"

namespace {

engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

struct Rgb {
    int r, g, b;
};
Rgb rgbAt(const engine::Bitmap& image, int x, int y) {
    const uint32_t p = image.at(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// Ink of any deck: dark, or strongly coloured; the paper is near white and grey.
bool inkPixel(Rgb p) {
    const int most = std::max({p.r, p.g, p.b}), least = std::min({p.r, p.g, p.b});
    return most < 110 || most - least > 90;
}

// Rows of the card's rank (the index's upper part) holding ink.
int rankHeightPixels(const engine::Bitmap& image, const SceneShot::HandCard& c, float scale) {
    const int x0 = int(c.x0 + 2 * scale), x1 = int(c.x0 + 30 * scale);
    const int y0 = int(c.y0 + 2 * scale), y1 = int(c.y0 + 34 * scale);
    int first = -1, last = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (inkPixel(rgbAt(image, x, y))) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// The reddest pixel of the card's rank.
Rgb reddestInk(const engine::Bitmap& image, const SceneShot::HandCard& c, float scale) {
    Rgb best{0, 0, 0};
    for (int y = int(c.y0 + 4 * scale); y < int(c.y0 + 32 * scale); ++y)
        for (int x = int(c.x0 + 2 * scale); x < int(c.x0 + 30 * scale); ++x) {
            Rgb p = rgbAt(image, x, y);
            if (p.r - std::max(p.g, p.b) > best.r - std::max(best.g, best.b)) best = p;
        }
    return best;
}

struct Shape {
    int width, height;
};
constexpr Shape kShapes[] = {{1280, 720}, {2340, 1080}, {1600, 720}, {960, 540}};

class HandLegibilityTest : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(HandLegibilityTest, EveryCardShowsItsIndexAndThePlayableOnesStandOut) {
    ASSERT_TRUE(text().ready()) << text().error();
    const std::string& scene = GetParam();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(scene + " " + std::to_string(shape.width) + "x" + std::to_string(shape.height));
        SceneShot shot = shootScene({scene, "en", shape.width, shape.height, {}, {}}, text());
        if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << scene << ": " << shot.error;
        ASSERT_EQ(shot.status, SceneShot::Status::Ok) << shot.error;
        ASSERT_GE(shot.handCards.size(), 8u) << "the scene shows a hand of two rows";
        const float s = shot.scale;
        int dimmed = 0, rimmed = 0;
        for (size_t i = 0; i < shot.handCards.size(); ++i) {
            const SceneShot::HandCard& c = shot.handCards[i];
            SCOPED_TRACE(c.name);
            // The strip from the top left corner: on screen and under no later card.
            const float sx1 = c.x0 + kHandStripWidth * s, sy1 = c.y0 + kHandStripHeight * s;
            EXPECT_GE(c.x0, 0);
            EXPECT_GE(c.y0, 0);
            EXPECT_LE(sx1, float(shot.image.width));
            EXPECT_LE(sy1, float(shot.image.height));
            for (size_t j = i + 1; j < shot.handCards.size(); ++j) {
                const SceneShot::HandCard& o = shot.handCards[j];
                const bool covers = o.x0 < sx1 - 0.5f && c.x0 < o.x1 - 0.5f && o.y0 < sy1 - 0.5f && c.y0 < o.y1 - 0.5f;
                EXPECT_FALSE(covers) << "covered by " << o.name;
            }
            EXPECT_EQ(c.rimmed, c.playable);
            if (c.playable) {
                ++rimmed;
                EXPECT_GE(rankHeightPixels(shot.image, c, s), 26 * s - 1.5f);
                Rgb rim = rgbAt(shot.image, int(c.x0 + 40 * s), int(c.y0 + 1.5f * s));
                EXPECT_TRUE(rim.r > 190 && rim.g > 150 && rim.b < 130)
                    << "rim " << rim.r << "," << rim.g << "," << rim.b;
            } else {
                ++dimmed;
                if (c.name[0] == 'l' || (c.name[0] == 'f' && scene == "play")) {  // red in that deck
                    // Dimmed, but the ink keeps its hue and enough of its light to read red.
                    Rgb ink = reddestInk(shot.image, c, s);
                    EXPECT_GE(ink.r, 120) << ink.r << "," << ink.g << "," << ink.b;
                    EXPECT_GT(ink.r, 3 * std::max(ink.g, ink.b)) << ink.r << "," << ink.g << "," << ink.b;
                }
            }
        }
        EXPECT_GT(dimmed, 0) << "the scene has cards that may not be played";
        EXPECT_GT(rimmed, 0);
    }
}

// The local player's turn with a suit to follow, on the two-colour and on the four-colour deck.
INSTANTIATE_TEST_SUITE_P(Scenes, HandLegibilityTest, ::testing::Values("play", "tablelook1"),
                         [](const auto& info) { return info.param; });
