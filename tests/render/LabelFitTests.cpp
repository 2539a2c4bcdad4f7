// Every label drawn in every named scene fits its box, in English, Panjabi and Hindi, at 1280×720
// and at 2340×1080: the text is measured with the real font chain at the output's scale (as the
// renderer rasterizes it) and compared with the label node's size. One line must not be wider
// than its box; wrapped text must not need more lines than its box has room for; a button's caption
// keeps style::kCaptionPadding free each side; no label is drawn below style::kFontMinimum.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/SceneShots.h"
#include "core/Style.h"
#include "engine/render/TextRenderer.h"

namespace {

engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

// Rounding of glyph positions at a scale may add a pixel either way.
constexpr float kSlackUnits = 2;

struct Misfit {
    std::string where;
    float width, height, boxWidth, boxHeight;
};

std::vector<Misfit> misfits(const SceneShot& shot) {
    std::vector<Misfit> found;
    for (const auto& l : shot.labelBoxes) {
        if (std::abs(l.worldScale.x) < 1e-4f || std::abs(l.worldScale.y) < 1e-4f) continue;  // hidden
        if (l.box.x <= 0 || l.box.y <= 0) {
            found.push_back({l.path + " \"" + l.text + "\" has no box", 0, 0, l.box.x, l.box.y});
            continue;
        }
        engine::TextStyle st;
        st.size = l.fontSize;
        st.rich = l.rich;
        st.wrapWidth = l.wrap ? l.box.x : 0.f;
        auto [pw, ph] = text().measure(l.text, st, shot.scale);
        float w = float(pw) / shot.scale, h = float(ph) / shot.scale;
        // One line of this size: the least any box must hold upright.
        auto [ow, oneLine] = text().measure("Ag", st, shot.scale);
        (void)ow;
        float lineH = float(oneLine) / shot.scale;
        // A box lower than one line still shows one line (the text centres on it); more lines
        // than the box holds spill over its neighbours.
        float roomH = std::max(l.box.y, lineH);
        if (w > l.box.x + kSlackUnits || h > roomH + kSlackUnits)
            found.push_back({l.path + " \"" + l.text + "\"", w, h, l.box.x, l.box.y});
        else if (l.buttonWidth > 0 && w + 2 * style::kCaptionPadding > l.buttonWidth + kSlackUnits)
            found.push_back({l.path + " \"" + l.text + "\" leaves less than " +
                                 std::to_string(int(style::kCaptionPadding)) + " units each side",
                             w, h, l.buttonWidth, l.box.y});
    }
    return found;
}

// Labels drawn smaller than the least readable size, at their size on the design screen.
std::vector<std::string> tooSmall(const SceneShot& shot) {
    std::vector<std::string> found;
    for (const auto& l : shot.labelBoxes) {
        if (std::abs(l.worldScale.x) < 1e-4f || std::abs(l.worldScale.y) < 1e-4f) continue;  // hidden
        const float drawn = l.fontSize * std::abs(l.worldScale.y);
        if (drawn < style::kFontMinimum - 0.01f)
            found.push_back(l.path + " \"" + l.text + "\" at " + std::to_string(drawn));
    }
    return found;
}

class LabelFitTest : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(LabelFitTest, EveryLabelFitsItsBoxInEveryLanguageAndSize) {
    ASSERT_TRUE(text().ready()) << text().error();
    const std::string& scene = GetParam();
    size_t measured = 0;
    for (const char* lang : {"en", "pa", "hi"}) {
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{2340, 1080}}) {
            SceneShot shot = shootScene({scene, lang, w, h, {}, {}}, text());
            if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << scene << ": " << shot.error;
            ASSERT_EQ(shot.status, SceneShot::Status::Ok) << scene << " " << lang << ": " << shot.error;
            measured += shot.labelBoxes.size();
            if (w == 1280)
                for (const std::string& small : tooSmall(shot))
                    ADD_FAILURE() << scene << " " << lang << ": " << small << " units is below "
                                  << style::kFontMinimum;
            for (const Misfit& m : misfits(shot))
                ADD_FAILURE() << scene << " " << lang << " " << w << "x" << h << ": " << m.where << " needs "
                              << m.width << "x" << m.height << " in a box of " << m.boxWidth << "x"
                              << m.boxHeight;
        }
    }
    EXPECT_GT(measured, 0u) << scene << " drew no label to measure";
}

INSTANTIATE_TEST_SUITE_P(Scenes, LabelFitTest, ::testing::ValuesIn(sceneNames()),
                         [](const auto& info) { return info.param; });

// The measurement itself: a text wider than its box is caught, the same text in a wide box is not.
TEST(LabelFit, MeasurementCatchesAnOverwideLabel) {
    ASSERT_TRUE(text().ready()) << text().error();
    SceneShot shot;
    shot.scale = 1.5f;
    shot.labelBoxes.push_back({"narrow", "ਬਹੁਤ ਲੰਮਾ ਲੇਬਲ ਬਹੁਤ ਲੰਮਾ", {60, 30}, 24, false, true, {1, 1, 1}});
    shot.labelBoxes.push_back({"wide", "ਬਹੁਤ ਲੰਮਾ ਲੇਬਲ ਬਹੁਤ ਲੰਮਾ", {600, 60}, 24, false, true, {1, 1, 1}});
    shot.labelBoxes.push_back({"wrapped", "एक दो तीन चार पाँच छह सात आठ नौ दस", {80, 40}, 24, true, true, {1, 1, 1}});
    shot.labelBoxes.push_back({"hidden", "एक दो तीन चार पाँच छह सात आठ नौ दस", {10, 10}, 24, false, true, {0, 0, 1}});
    std::vector<Misfit> found = misfits(shot);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].where.rfind("narrow", 0), 0u);
    EXPECT_EQ(found[1].where.rfind("wrapped", 0), 0u);
}

// A caption that fits its button but touches its sides, and a label drawn below the least size.
TEST(LabelFit, MeasurementCatchesATightCaptionAndATinyLabel) {
    ASSERT_TRUE(text().ready()) << text().error();
    SceneShot shot;
    engine::TextStyle st;
    st.size = 26;
    const float width = float(text().measure("LEADERBOARD", st, 1).first);
    shot.labelBoxes.push_back({"tight", "LEADERBOARD", {width + 8, 60}, 26, false, true, {1, 1, 1}, width + 8});
    shot.labelBoxes.push_back({"roomy", "LEADERBOARD", {width + 30, 60}, 26, false, true, {1, 1, 1}, width + 30});
    std::vector<Misfit> found = misfits(shot);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].where.rfind("tight", 0), 0u);

    shot.labelBoxes = {{"tiny", "13", {60, 40}, 18, false, true, {1, 1, 1}},
                       {"scaledDown", "13", {60, 40}, 30, false, true, {0.6f, 0.6f, 1}},
                       {"body", "13", {60, 40}, 22, false, true, {1, 1, 1}}};
    std::vector<std::string> small = tooSmall(shot);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0].rfind("tiny", 0), 0u);
    EXPECT_EQ(small[1].rfind("scaledDown", 0), 0u);
}
