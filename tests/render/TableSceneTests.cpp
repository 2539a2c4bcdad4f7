// The table scenes as drawn: what flies never covers a seat's name or count badge, the cards on the
// table stand near upright, the pot's caption and amount show together inside the pot's area, the
// acting seat alone has the ring with the seconds inside it, and the local player's turn is
// written in his language.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/SceneShots.h"
#include "core/Style.h"
#include "engine/render/TextRenderer.h"
#include "profile/LocalizationData.h"
#include "table/PlayUILayout.h"

namespace {

engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

using Box = SceneShot::DrawnBox;

bool overlaps(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool contains(const Box& outer, const Box& inner) {
    return outer.x0 <= inner.x0 && inner.x1 <= outer.x1 && outer.y0 <= inner.y0 && inner.y1 <= outer.y1;
}

bool has(const std::string& path, const char* part) {
    return path.find(part) != std::string::npos;
}

const Box* find(const SceneShot& shot, const char* tail) {
    for (const Box& b : shot.drawnBoxes)
        if (b.path.ends_with(tail)) return &b;
    return nullptr;
}

// Fliers drawn above a name or count badge they overlap; the boxes are in draw order.
std::vector<std::string> coveredMarks(const SceneShot& shot) {
    std::vector<std::string> found;
    const auto& boxes = shot.drawnBoxes;
    for (size_t mark = 0; mark < boxes.size(); ++mark) {
        const std::string& m = boxes[mark].path;
        if (!m.ends_with("/playerNameTxt") && !m.ends_with("/CardCountPanel")) continue;
        for (size_t flier = mark + 1; flier < boxes.size(); ++flier) {
            const std::string& f = boxes[flier].path;
            const bool flies = has(f, "/TempCardParent/") || has(f, "collectChip");
            if (flies && overlaps(boxes[flier], boxes[mark])) found.push_back(f + " covers " + m);
        }
    }
    return found;
}

SceneShot shoot(const std::string& scene, const char* lang, int w = 1280, int h = 720) {
    return shootScene({scene, lang, w, h, {}, {}}, text());
}

class TableScene : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(TableScene, KeepsFliersOffNamesAndThePotInItsArea) {
    ASSERT_TRUE(text().ready()) << text().error();
    const std::string& scene = GetParam();
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1600, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SceneShot shot = shoot(scene, "en", w, h);
        if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << scene << ": " << shot.error;
        ASSERT_EQ(shot.status, SceneShot::Status::Ok) << scene << ": " << shot.error;
        for (const std::string& c : coveredMarks(shot)) ADD_FAILURE() << scene << ": " << c;

        const Box* caption = find(shot, "Pot/Bet");
        const Box* amount = find(shot, "Pot/tableAmountTxt");
        const Box* area = find(shot, "Pot/potArea");
        EXPECT_EQ(caption != nullptr, amount != nullptr) << scene << ": the pot's caption without its amount";
        EXPECT_EQ(caption != nullptr, area != nullptr) << scene << ": the pot's texts without their area";
        if (caption && amount && area) {
            EXPECT_TRUE(contains(*area, *caption)) << scene;
            EXPECT_TRUE(contains(*area, *amount)) << scene;
        }

        for (const Box& b : shot.drawnBoxes) {
            if (has(b.path, "/DeckcardParent/table:") || b.path.ends_with("/leadRim")) {
                EXPECT_LE(std::abs(b.rotation), kMaxTableCardTilt + 0.01f) << scene << ": " << b.path;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, TableScene,
                         ::testing::Values("table4", "table5", "boot", "deal", "play", "placings", "scores",
                                           "lasthand", "result"),
                         [](const auto& info) { return info.param; });

// The measurement itself: a flier over a name counts only when it is drawn above it.
TEST(TableSceneChecks, AFlierCoversOnlyWhenDrawnAboveTheMark) {
    SceneShot shot;
    shot.drawnBoxes = {{"PlayUI/TempCardParent/CardCell", 0, 0, 50, 70, 0},
                       {"PlayUI/_playerParent/Seat1/playerNameTxt", 10, 10, 150, 40, 0},
                       {"PlayUI/_playerParent/Seat1/CardCountPanel", 200, 0, 260, 30, 0},
                       {"PlayUI/TempCardParent/collectChip", 190, 10, 280, 46, 0},
                       {"PlayUI/TempCardParent/collectChip", 0, 300, 90, 336, 0}};
    std::vector<std::string> found = coveredMarks(shot);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "PlayUI/TempCardParent/collectChip covers PlayUI/_playerParent/Seat1/CardCountPanel");
}

// In the play scenes the local player acts: his seat alone has the ring, the seconds inside it, and
// "your turn" above it in the player's language.
TEST(TableSceneTurn, TheActingSeatHasTheRingAndTheTurnIsWrittenInThePlayersLanguage) {
    ASSERT_TRUE(text().ready()) << text().error();
    const std::pair<const char*, int> languages[] = {{"en", 0}, {"pa", 1}, {"hi", 2}};
    for (const char* scene : {"play", "placings"}) {
        for (auto [lang, language] : languages) {
            SCOPED_TRACE(std::string(scene) + " " + lang);
            SceneShot shot = shoot(scene, lang);
            if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << scene << ": " << shot.error;
            ASSERT_EQ(shot.status, SceneShot::Status::Ok) << shot.error;
            int rings = 0;
            for (const Box& b : shot.drawnBoxes)
                if (b.path.ends_with("/turnIndicator")) ++rings;
            EXPECT_EQ(rings, 1);
            const Box* ring = find(shot, "Seat0/turnIndicator");
            const Box* seconds = find(shot, "Seat0/turnDim/turnSecondsTxt");
            ASSERT_NE(ring, nullptr);
            ASSERT_NE(seconds, nullptr);
            EXPECT_TRUE(contains(*ring, *seconds));

            const LocalizationData catalogue = LocalizationData::loadFile(languageDocumentPath(language));
            ASSERT_FALSE(catalogue.playing.YourTurn.empty());
            bool written = false;
            for (const SceneShot::LabelBox& l : shot.labelBoxes)
                if (l.path.ends_with("YourTurn/yourTurnTxt")) written = l.text == catalogue.playing.YourTurn;
            EXPECT_TRUE(written) << "\"" << catalogue.playing.YourTurn << "\" is not shown";
        }
    }
}

// Every place a seat can show and "your turn" fit their badges' width in every language, also the
// places no scene reaches (a five-seat game's 3rd to 5th), measured with the real fonts at the
// design size and at a 1080-line phone's.
TEST(TableSceneTexts, PlacesAndTheTurnFitTheirBadgesInEveryLanguage) {
    ASSERT_TRUE(text().ready()) << text().error();
    for (int language = 0; language < kLanguageCount; ++language) {
        const LocalizationData catalogue = LocalizationData::loadFile(languageDocumentPath(language));
        const loc::playing& t = catalogue.playing;
        struct Fit {
            const std::string& text;
            float size;
            engine::Vec2 box;
        };
        const Fit fits[] = {{t.Place1st, kSeatFont, kPlaceTextSize}, {t.Place2nd, kSeatFont, kPlaceTextSize},
                            {t.Place3rd, kSeatFont, kPlaceTextSize}, {t.Place4th, kSeatFont, kPlaceTextSize},
                            {t.Place5th, kSeatFont, kPlaceTextSize}, {t.YourTurn, style::kFontButton, kYourTurnSize}};
        for (const Fit& f : fits) {
            EXPECT_FALSE(f.text.empty()) << languageName(language);
            for (float scale : {1.0f, 1.5f}) {
                engine::TextStyle st;
                st.size = f.size;
                // On one line, as LabelFitTests measures a label (a box lower than a line still shows one).
                const int width = text().measure(f.text, st, scale).first;
                EXPECT_LE(float(width) / scale, f.box.x) << languageName(language) << " \"" << f.text << "\"";
            }
        }
    }
}
