// Every named scene, in English, Panjabi and Hindi, at 1280×720 and at a phone's 2340×1080,
// drawn offscreen from recorded server events and written to <build>/screenshots/. Each label
// drawn must have a glyph for every character in the font chosen for it (no boxes).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/SceneShots.h"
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
