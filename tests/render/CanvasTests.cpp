// The SDL drawing layer on the software renderer: quads, fills, clipping, caches and PNG output.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Canvas.h"

using namespace engine;

namespace {

TextRenderer& text() {
    static TextRenderer r;
    return r;
}

PixelQuad rect(float x, float y, float w, float h) {  // top-left corner, y down
    return {PixelPoint{x, y + h}, PixelPoint{x + w, y + h}, PixelPoint{x + w, y}, PixelPoint{x, y}};
}

uint32_t rgb(const Bitmap& b, int x, int y) {
    return b.at(x, y) & 0xFFFFFF;
}

}  // namespace

TEST(Canvas, DrawsTintedQuadsRotatedQuadsAndClips) {
    OffscreenTarget target(200, 100, text());
    ASSERT_TRUE(target.ok()) << target.error();
    Canvas& c = target.canvas();
    c.clear({0, 0, 0, 255});
    c.drawQuad(c.white(), rect(10, 10, 40, 40), {}, {255, 0, 0, 255});
    // Half alpha over black gives half the channel.
    c.drawQuad(c.white(), rect(60, 10, 40, 40), {}, {0, 255, 0, 128});
    // A 45° diamond around (150, 50): its centre is covered, the box corners are not.
    float cx = 150, cy = 50, r = 28;
    c.drawQuad(
        c.white(),
        {PixelPoint{cx, cy + r}, PixelPoint{cx + r, cy}, PixelPoint{cx, cy - r}, PixelPoint{cx - r, cy}}, {},
        {0, 0, 255, 255});
    c.setClip(PixelRect{0, 80, 200, 20});
    c.drawQuad(c.white(), rect(0, 60, 200, 40), {}, {255, 255, 255, 255});
    c.setClip(std::nullopt);
    Bitmap b = target.snapshot();
    EXPECT_EQ(rgb(b, 30, 30), 0xFF0000u);
    EXPECT_EQ(rgb(b, 5, 5), 0u);
    EXPECT_NEAR(int((b.at(80, 30) >> 8) & 0xFF), 128, 3);
    EXPECT_EQ(rgb(b, 150, 50), 0x0000FFu);
    EXPECT_EQ(rgb(b, 150 - 25, 50 - 25), 0u);
    EXPECT_EQ(rgb(b, 100, 70), 0u);  // clipped away
    EXPECT_EQ(rgb(b, 100, 90), 0xFFFFFFu);
}

TEST(Canvas, TurnedAndMirroredPicturesKeepTheirOrientation) {
    OffscreenTarget target(100, 100, text());
    ASSERT_TRUE(target.ok());
    Canvas& c = target.canvas();
    std::vector<uint8_t> redBlue{255, 0, 0, 255, 0, 0, 255, 255};  // left half red, right half blue
    TextureHandle t = c.fromPixels("rb", 1, 2, 1, redBlue);
    ASSERT_NE(t, kNoTexture);
    c.clear({0, 0, 0, 255});
    // A quarter turn counter-clockwise: the picture's left edge now lies at the bottom.
    c.drawQuad(t, {PixelPoint{70, 70}, PixelPoint{70, 30}, PixelPoint{30, 30}, PixelPoint{30, 70}}, {},
               {255, 255, 255, 255});
    Bitmap b = target.snapshot();
    EXPECT_EQ(rgb(b, 50, 65), 0xFF0000u);
    EXPECT_EQ(rgb(b, 50, 35), 0x0000FFu);
    c.clear({0, 0, 0, 255});
    // Mirrored left to right.
    c.drawQuad(t, {PixelPoint{70, 70}, PixelPoint{30, 70}, PixelPoint{30, 30}, PixelPoint{70, 30}}, {},
               {255, 255, 255, 255});
    b = target.snapshot();
    EXPECT_EQ(rgb(b, 65, 50), 0xFF0000u);
    EXPECT_EQ(rgb(b, 35, 50), 0x0000FFu);
}

TEST(Canvas, RadialAndHorizontalFillsCoverTheirShare) {
    OffscreenTarget target(100, 100, text());
    ASSERT_TRUE(target.ok());
    Canvas& c = target.canvas();
    auto coverage = [&](auto draw) {
        c.clear({0, 0, 0, 255});
        draw();
        Bitmap b = target.snapshot();
        int lit = 0, left = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (rgb(b, x, y)) ++lit, left += x < 50;
        return std::pair{lit / 10000.0, left / 10000.0};
    };
    // A quarter turn clockwise from the top fills the top-right quarter only.
    auto [quarter, quarterLeft] = coverage([&] {
        c.drawRadial(c.white(), rect(0, 0, 100, 100), 0.25f, {255, 255, 255, 255});
    });
    EXPECT_NEAR(quarter, 0.25, 0.03);
    EXPECT_LT(quarterLeft, 0.01);
    auto [most, mostLeft] = coverage([&] {
        c.drawRadial(c.white(), rect(0, 0, 100, 100), 0.7f, {255, 255, 255, 255});
    });
    EXPECT_NEAR(most, 0.7, 0.03);
    EXPECT_NEAR(mostLeft, 0.2, 0.03);
    auto [none, noneLeft] = coverage([&] {
        c.drawRadial(c.white(), rect(0, 0, 100, 100), 0.f, {255, 255, 255, 255});
    });
    EXPECT_EQ(none, 0.0);
    (void)noneLeft;
    // A horizontal fill draws the left part of the picture with the matching part of the texture.
    auto [third, thirdLeft] = coverage([&] {
        c.drawQuad(c.white(), rect(0, 0, 30, 100), UvRect{0, 0, 0.3f, 1}, {255, 255, 255, 255});
    });
    EXPECT_NEAR(third, 0.3, 0.02);
    EXPECT_NEAR(thirdLeft, 0.3, 0.02);
}

TEST(Canvas, TextIsRasterizedOnceAndCachedAcrossFrames) {
    OffscreenTarget target(300, 100, text());
    ASSERT_TRUE(target.ok());
    Canvas& c = target.canvas();
    TextStyle st;
    st.size = 24;
    int before = text().rasterizeCount();
    for (int frame = 0; frame < 10; ++frame) {
        c.clear({0, 0, 0, 255});
        int w = 0, h = 0;
        TextureHandle t = c.fromText("ਖੇਡੋ Play खेलें", st, 1.f, &w, &h);
        ASSERT_NE(t, kNoTexture);
        c.drawQuad(t, rect(0, 0, float(w), float(h)), {}, {255, 255, 255, 255});
        c.endFrame();
    }
    EXPECT_EQ(text().rasterizeCount() - before, 1);
    // A different scale is a different texture; an unused one is released after a while.
    c.fromText("ਖੇਡੋ Play खेलें", st, 2.f, nullptr, nullptr);
    EXPECT_EQ(text().rasterizeCount() - before, 2);
    for (int frame = 0; frame <= Canvas::kEvictAfterFrames + 1; ++frame) {
        c.fromText("kept", st, 1.f, nullptr, nullptr);
        c.endFrame();
    }
    EXPECT_EQ(c.cachedTextCount(), 1u);
}

TEST(Canvas, WritesAPngThatReadsBack) {
    OffscreenTarget target(64, 32, text());
    ASSERT_TRUE(target.ok());
    target.canvas().clear({10, 20, 30, 255});
    auto path = std::filesystem::temp_directory_path() / "canvas_test.png";
    ASSERT_TRUE(target.savePng(path.string()));
    OffscreenTarget reader(64, 32, text());
    Canvas& c = reader.canvas();
    TextureHandle t = c.fromFile(path.string());
    ASSERT_NE(t, kNoTexture);
    EXPECT_EQ(c.textureSize(t), (std::pair{64, 32}));
    c.drawQuad(t, rect(0, 0, 64, 32), {}, {255, 255, 255, 255});
    EXPECT_EQ(rgb(reader.snapshot(), 5, 5), 0x0A141Eu);
    EXPECT_EQ(c.fromFile("/nonexistent/picture.png"), kNoTexture);
    std::filesystem::remove(path);
}
