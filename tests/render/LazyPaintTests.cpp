// Pictures drawn by code are painted on their first draw: in every scene, that first draw looks
// exactly as the scene did with every picture painted beforehand, pixel for pixel.
#include <gtest/gtest.h>

#include "app/SceneShots.h"
#include "engine/render/TextRenderer.h"

namespace {

engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

class LazyPaintTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LazyPaintTest, AFirstDrawLooksAsWhenEverythingWasPaintedAtStart) {
    ASSERT_TRUE(text().ready()) << text().error();
    PaintingComparison c = comparePainting({GetParam(), "en", 1280, 720, {}, {}}, text());
    if (c.status == SceneShot::Status::Unavailable) GTEST_SKIP() << c.error;
    ASSERT_EQ(c.status, SceneShot::Status::Ok) << c.error;
    const engine::Bitmap& lazy = c.firstDraw;
    const engine::Bitmap& eager = c.paintedBefore;
    ASSERT_EQ(lazy.width, eager.width);
    ASSERT_EQ(lazy.height, eager.height);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < lazy.height; ++y)
        for (int x = 0; x < lazy.width; ++x)
            if (lazy.at(x, y) != eager.at(x, y) && differing++ == 0) firstX = x, firstY = y;
    EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
}

INSTANTIATE_TEST_SUITE_P(Scenes, LazyPaintTest, ::testing::ValuesIn(sceneNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
