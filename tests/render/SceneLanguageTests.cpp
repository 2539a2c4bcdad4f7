// In the Panjabi and Hindi scenes every fixed label is in the player's language: a label written
// only in Latin letters is either data (a name, a balance, a server message, a one-letter size) or
// one of the few texts the screens keep in English because the catalogue has no entry for them.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>

#include "app/SceneShots.h"
#include "engine/render/TextRenderer.h"

namespace {

engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

// Labels that show what the server or the player chose, never a fixed text.
bool isData(const std::string& path) {
    static const std::set<std::string> names = {"playerNameTxt", "playerChipTxt", "_userName",      "_userChip",
                                                "playerName",    "chipsText",     "Msg",            "cellTxt",
                                                "cellNameTxt",   "usernameTxt",   "totalAmountTxt", "priceTxt",
                                                "coinTxt",       "descriptionTxt",
                                                // buddies, leaderboard, request cards, winner notifications
                                                "userchipTxt",   "msgTxt",
                                                // the profile and the avatars
                                                "txt_ProfileName", "txt_ProfileChips", "priceText",
                                                // the stake slider's lowest and highest stake
                                                "betMinTxt", "betMaxTxt", "betValueTxt",
                                                // a generated avatar's initial
                                                "Initial"};
    const std::string name = path.substr(path.rfind('/') + 1);
    // The wheel's prize amounts; what the player typed into a text field.
    return names.contains(name) || name.rfind("prize", 0) == 0 || name == "Text";
}

// Fixed English texts with no catalogue entry: the leaderboard's game counts, the economy's worded
// texts, the avatar row's "SELECT", the settings' music row and language codes; and the game's
// name, its wordmark in every language.
bool isFixedEnglish(const std::string& t) {
    static const std::set<std::string> texts = {"SELECT", "Music", "En", "Pa", "Hi", "CARDGAME"};
    auto endsWith = [&](const std::string& tail) { return t.size() >= tail.size() && t.ends_with(tail); };
    // The level-up message, the prize shop's price captions and a product's colour codes.
    // A lone letter is a value (a product's size), not a caption.
    return texts.contains(t) || t.size() == 1 ||
           t.rfind("game won: ", 0) == 0 || t.rfind("game lost: ", 0) == 0 ||
           t.rfind("Your Level Up Bonus is ", 0) == 0 || endsWith("\nCHIPS PRICE") || endsWith("\nRDP PRICE") ||
           t.rfind('#', 0) == 0;
}

bool latinOnly(const std::string& t) {
    bool letters = false;
    for (unsigned char c : t) {
        if (c >= 0x80) return false;
        if (std::isalpha(c)) letters = true;
    }
    return letters;
}

class SceneLanguageTest : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(SceneLanguageTest, FixedLabelsAreInThePlayersLanguage) {
    ASSERT_TRUE(text().ready()) << text().error();
    const std::string& scene = GetParam();
    for (const char* lang : {"pa", "hi"}) {
        SceneShot shot = shootScene({scene, lang, 1280, 720, {}, {}}, text());
        if (shot.status == SceneShot::Status::Unavailable) GTEST_SKIP() << scene << ": " << shot.error;
        ASSERT_EQ(shot.status, SceneShot::Status::Ok) << scene << " " << lang << ": " << shot.error;
        for (const SceneShot::LabelBox& l : shot.labelBoxes) {
            if (std::abs(l.worldScale.x) < 1e-4f || std::abs(l.worldScale.y) < 1e-4f) continue;  // hidden
            if (isData(l.path) || !latinOnly(l.text)) continue;
            EXPECT_TRUE(isFixedEnglish(l.text))
                << scene << " " << lang << ": " << l.path << " shows \"" << l.text << "\" in English";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneLanguageTest, ::testing::ValuesIn(sceneNames()),
                         [](const auto& info) { return info.param; });
