// Every button shown in every named scene is at least the least height a finger can hit
// (style::kButtonMinHeight canvas units, i.e. pixels at the 1280×720 design size), an icon control
// at least style::kTouchTarget each way, in every language: the sizes are read from the scene's
// node tree after it was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/SceneShots.h"
#include "core/Style.h"
#include "engine/render/TextRenderer.h"

namespace {

engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

class ButtonSizeTest : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ButtonSizeTest, EveryShownButtonIsTallEnoughToPressAndInsideTheScreen) {
    ASSERT_TRUE(text().ready()) << text().error();
    const std::string& scene = GetParam();
    for (const char* lang : {"en", "pa", "hi"}) {
        SceneShot shot = shootScene({scene, lang, 1280, 720, {}, {}}, text());
        if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << scene << ": " << shot.error;
        ASSERT_EQ(shot.status, SceneShot::Status::Ok) << scene << " " << lang << ": " << shot.error;
        ASSERT_FLOAT_EQ(shot.scale, 1.f) << "the design size draws one pixel per canvas unit";
        EXPECT_FALSE(shot.buttonBoxes.empty()) << scene << " " << lang << " shows no button";
        for (const SceneShot::ButtonBox& b : shot.buttonBoxes) {
            EXPECT_GE(b.size.y, style::kButtonMinHeight)
                << scene << " " << lang << ": " << b.path << " is " << b.size.x << "x" << b.size.y;
            // An icon has no words around it to aim at: the whole target is the finger's.
            if (b.icon) {
                EXPECT_GE(std::min(b.size.x, b.size.y), style::kTouchTarget - 0.5f)
                    << scene << " " << lang << ": icon control " << b.path << " is " << b.size.x << "x" << b.size.y;
            }
        }
        // Nothing pressable is cut by the edge of the 1280×720 design canvas.
        for (const SceneShot::ButtonBox& b : shot.buttonBoxes) {
            EXPECT_LE(std::abs(b.centre.x) + b.size.x / 2, 640.f + 0.5f)
                << scene << " " << lang << ": " << b.path;
            EXPECT_LE(std::abs(b.centre.y) + b.size.y / 2, 360.f + 0.5f)
                << scene << " " << lang << ": " << b.path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ButtonSizeTest, ::testing::ValuesIn(sceneNames()),
                         [](const auto& info) { return info.param; });
