// Players' pictures on the dashboard and the seats stay inside their round frames: drawn with and
// without the pictures, a scene differs nowhere outside the circle of each picture's box (a square
// photo's corners, a picture larger than its frame or an initial spilling over would all show).
#include <gtest/gtest.h>

#include <cmath>

#include "app/SceneShots.h"
#include "engine/render/TextRenderer.h"

namespace {

engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

// Pixels of `shot` outside every avatar circle (grown by `slack` pixels for the smoothed edge)
// that differ from the scene drawn without the avatars, and how far out the farthest one is.
struct Stray {
    int pixels = 0;
    float farthest = 0;
};
Stray strayPixels(const SceneShot& shot, float slack) {
    Stray stray;
    for (const SceneShot::AvatarBox& a : shot.avatarBoxes) {
        const int x0 = std::max(0, int(std::floor(a.cx - a.radius - slack)));
        const int x1 = std::min(shot.image.width, int(std::ceil(a.cx + a.radius + slack)));
        const int y0 = std::max(0, int(std::floor(a.cy - a.radius - slack)));
        const int y1 = std::min(shot.image.height, int(std::ceil(a.cy + a.radius + slack)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float d = std::hypot(x + 0.5f - a.cx, y + 0.5f - a.cy);
                if (d > a.radius + slack && shot.image.at(x, y) != shot.withoutAvatars.at(x, y)) {
                    ++stray.pixels;
                    stray.farthest = std::max(stray.farthest, d - a.radius);
                }
            }
    }
    return stray;
}

}  // namespace

TEST(AvatarFrames, NoPictureIsDrawnOutsideItsCircle) {
    ASSERT_TRUE(text().ready()) << text().error();
    struct Case {
        const char* scene;
        std::size_t avatars;
    };
    for (const Case c : {Case{"dashboard", 1}, Case{"table5", 5}, Case{"tableInitials", 5}}) {
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{2340, 1080}}) {
            SceneShotRequest req{c.scene, "en", w, h, {}, {}};
            req.withoutAvatars = true;
            SceneShot shot = shootScene(req, text());
            if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << c.scene << ": " << shot.error;
            ASSERT_EQ(shot.status, SceneShot::Status::Ok) << c.scene << ": " << shot.error;
            EXPECT_EQ(shot.avatarBoxes.size(), c.avatars) << c.scene;
            // The smoothed edge, and the filter of a picture drawn larger, spread about a pixel of
            // the picture beyond its circle; a square's corners stand a fifth of the radius out.
            const Stray stray = strayPixels(shot, 1.0f + 1.25f * shot.scale);
            EXPECT_EQ(stray.pixels, 0) << c.scene << " " << w << "x" << h << ": as far as " << stray.farthest
                                       << " pixels outside";
        }
    }
}

// The check itself: a square drawn over a picture's box is caught at its corners.
TEST(AvatarFrames, TheCheckCatchesASquarePicture) {
    SceneShot shot;
    shot.image.width = shot.withoutAvatars.width = 40;
    shot.image.height = shot.withoutAvatars.height = 40;
    shot.withoutAvatars.pixels.assign(1600, 0xff000000u);
    shot.image = shot.withoutAvatars;
    shot.avatarBoxes.push_back({"square", 20, 20, 10});
    EXPECT_EQ(strayPixels(shot, 1.5f).pixels, 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) shot.image.pixels[std::size_t(y) * 40 + std::size_t(x)] = 0xffff0000u;
    EXPECT_GT(strayPixels(shot, 1.5f).pixels, 0);
}
