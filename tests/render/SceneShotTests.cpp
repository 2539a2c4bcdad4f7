// Every named scene, in English, Panjabi and Hindi, at 1280×720 and at a phone's 2340×1080,
// drawn offscreen from recorded server events and written to <build>/screenshots/. Each label
// drawn must have a glyph for every character in the font chosen for it (no boxes). On the wider
// phones every scene reaches the real edges, with its corner controls near them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "app/SceneShots.h"
#include "core/Style.h"
#include "engine/render/Canvas.h"
#include "engine/render/TextRenderer.h"

namespace {

namespace fs = std::filesystem;

engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

std::string hex(char32_t cp) {
    char b[16];
    std::snprintf(b, sizeof b, "U+%04X", unsigned(cp));
    return b;
}

// Distinct colours in a coarse sample: a drawn screen has many, an empty one a single colour.
size_t colours(const engine::Bitmap& b) {
    std::set<uint32_t> seen;
    for (int y = 0; y < b.height; y += 7)
        for (int x = 0; x < b.width; x += 7) seen.insert(b.at(x, y) & 0xF0F0F0);
    return seen.size();
}

// Rows where the design area's outermost column is drawn but the window's edge column beside it is
// left black: a bar. Pure black is what the renderer clears to.
int barRows(const engine::Bitmap& b, float scale) {
    const int inside = int(std::ceil((b.width - 1280 * scale) / 2)) + 1;
    int bars = 0;
    for (int y = 0; y < b.height; ++y) {
        bool drawnLeft = (b.at(inside, y) & 0xFFFFFF) != 0, drawnRight = (b.at(b.width - 1 - inside, y) & 0xFFFFFF) != 0;
        if ((drawnLeft && (b.at(0, y) & 0xFFFFFF) == 0) || (drawnRight && (b.at(b.width - 1, y) & 0xFFFFFF) == 0)) ++bars;
    }
    return bars;
}

class SceneShotTest : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(SceneShotTest, DrawsInEveryLanguageAndSizeWithoutMissingGlyphs) {
    ASSERT_TRUE(text().ready()) << text().error();
    fs::path out = fs::path(CARDGAME_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    const std::string& scene = GetParam();
    for (const char* lang : {"en", "pa", "hi"}) {
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{2340, 1080}}) {
            SceneShot shot = shootScene({scene, lang, w, h, {}, {}}, text());
            if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << scene << ": " << shot.error;
            ASSERT_EQ(shot.status, SceneShot::Status::Ok) << scene << " " << lang << ": " << shot.error;
            ASSERT_EQ(shot.image.width, w);
            ASSERT_EQ(shot.image.height, h);
            EXPECT_GT(colours(shot.image), 3u) << scene << " " << lang << " drew next to nothing";
            EXPECT_FALSE(shot.labels.empty()) << scene << " " << lang << " has no text";
            for (const auto& label : shot.labels)
                for (const auto& m : text().missingGlyphs(label))
                    ADD_FAILURE() << scene << " " << lang << ": " << hex(m.codepoint)
                                  << " has no glyph in font " << int(m.font) << " in \"" << label << "\"";
            fs::path file =
                out / (scene + "-" + lang + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
            EXPECT_TRUE(engine::saveBitmapPng(shot.image, file.string())) << file;
            EXPECT_GT(fs::file_size(file), 1000u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneShotTest, ::testing::ValuesIn(sceneNames()),
                         [](const auto& info) { return info.param; });

TEST_P(SceneShotTest, FillsTheWholeScreenOfAWidePhone) {
    ASSERT_TRUE(text().ready()) << text().error();
    const std::string& scene = GetParam();
    // The corner controls, with how many buttons stand between each and its edge.
    const std::map<std::string, int> corners = {{"PlayUI/Buttons/backBtn", 0},  {"PlayUI/Buttons/settingBtn", 0},
                                                {"PlayUI/Buttons/chatBtn", 0},  {"PlayUI/Buttons/scoreBtn", 1},
                                                {"Dashboard/settingBtn", 0}, {"Dashboard/profileBtn", 0}};
    for (auto [w, h] : {std::pair{2340, 1080}, std::pair{1600, 720}}) {
        SceneShot shot = shootScene({scene, "en", w, h, {}, {}}, text());
        if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << scene << ": " << shot.error;
        ASSERT_EQ(shot.status, SceneShot::Status::Ok) << scene << ": " << shot.error;
        EXPECT_EQ(barRows(shot.image, shot.scale), 0) << scene << " " << w << "x" << h << " leaves black bars";
        // A landscape phone's cut-outs and rounded corners are on its short sides.
        const float halfW = float(w) / shot.scale / 2;
        for (const SceneShot::ButtonBox& b : shot.buttonBoxes) {
            const float left = b.centre.x - b.size.x / 2 + halfW, right = halfW - b.centre.x - b.size.x / 2;
            const std::string where = scene + " " + std::to_string(w) + "x" + std::to_string(h) + ": " + b.path;
            EXPECT_GE(std::min(left, right), style::kSafeMargin - 0.5f) << where << " is in the unsafe rim";
            for (const auto& [corner, between] : corners) {
                if (!b.path.ends_with(corner)) continue;
                const float reach = style::kSafeMargin + style::kSpace4 + float(between) * (b.size.x + style::kSpace2);
                EXPECT_LE(std::min(left, right), reach)
                    << where << " stands " << std::min(left, right) << " units from the real side edge";
            }
        }
    }
}

// At 960×540 (three quarters of the design size) the parts of a nine-part picture meet between
// pixels; no pixel of a button or panel may show the backdrop behind it.
TEST_P(SceneShotTest, NinePartPicturesShowNoBackdropAtAFractionalScale) {
    ASSERT_TRUE(text().ready()) << text().error();
    const std::string& scene = GetParam();
    SceneShotRequest req{scene, "en", 960, 540, {}, {}};
    req.behind = true;
    SceneShot shot = shootScene(req, text());
    if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << scene << ": " << shot.error;
    ASSERT_EQ(shot.status, SceneShot::Status::Ok) << scene << ": " << shot.error;
    ASSERT_EQ(shot.behind.width, shot.image.width);
    for (const SceneShot::PanelBox& p : shot.panelBoxes) {
        int gaps = 0, firstX = 0, firstY = 0;
        for (int y = std::max(0, p.y0); y < std::min(p.y1, shot.image.height); ++y)
            for (int x = std::max(0, p.x0); x < std::min(p.x1, shot.image.width); ++x)
                if ((shot.image.at(x, y) & 0xFFFFFF) == (shot.behind.at(x, y) & 0xFFFFFF) && gaps++ == 0)
                    firstX = x, firstY = y;
        EXPECT_EQ(gaps, 0) << scene << ": " << p.path << " shows the backdrop at " << gaps << " pixels, first at "
                           << firstX << "," << firstY;
    }
}
