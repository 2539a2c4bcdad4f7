// The front door as drawn: the cover is not the loader, the sign-in choices line up without
// overlapping, the main action is gold and the neutral one navy, and the code field shows its
// placeholder while empty.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "app/SceneShots.h"
#include "core/Style.h"
#include "engine/render/TextRenderer.h"

namespace {

engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

SceneShot shoot(const std::string& scene, const std::string& lang = "en", int w = 1280, int h = 720) {
    SceneShot shot = shootScene({scene, lang, w, h, {}, {}}, text());
    EXPECT_EQ(shot.status, SceneShot::Status::Ok) << scene << " " << lang << ": " << shot.error;
    return shot;
}

bool hasLabel(const SceneShot& shot, const std::string& wanted) {
    for (const auto& l : shot.labelBoxes)
        if (l.text == wanted && l.worldScale.x != 0) return true;
    return false;
}

// The pixel at a point of the canvas (units, the middle at 0,0, y up).
uint32_t pixelAt(const SceneShot& shot, engine::Vec2 canvas) {
    const int x = int(shot.image.width / 2.0f + canvas.x * shot.scale);
    const int y = int(shot.image.height / 2.0f - canvas.y * shot.scale);
    return shot.image.at(x, y);
}

int channelDistance(uint32_t argb, style::Hex rgba) {
    return std::abs(int((argb >> 16) & 0xFF) - style::red(rgba)) + std::abs(int((argb >> 8) & 0xFF) - style::green(rgba)) +
           std::abs(int(argb & 0xFF) - style::blue(rgba));
}

}  // namespace

TEST(FrontDoor, CoverShowsTheWordmarkAndIsNotTheLoader) {
    ASSERT_TRUE(text().ready()) << text().error();
    const SceneShot cover = shoot("cover"), loader = shoot("loader");
    ASSERT_EQ(cover.image.pixels.size(), loader.image.pixels.size());
    EXPECT_TRUE(hasLabel(cover, "CARDGAME"));
    size_t differing = 0;
    for (size_t i = 0; i < cover.image.pixels.size(); ++i)
        differing += channelDistance(cover.image.pixels[i], (loader.image.pixels[i] << 8) | 0xFF) > 48;
    EXPECT_GT(differing, cover.image.pixels.size() / 3) << "the cover is drawn like the loader";
}

// Four equal buttons, in a grid of two columns and two rows or in one column, none over another,
// in every language and on the narrowest and the widest phone.
TEST(FrontDoor, SignInChoicesLineUpWithoutOverlapping) {
    ASSERT_TRUE(text().ready()) << text().error();
    for (const char* lang : {"en", "pa", "hi"}) {
        for (auto [w, h] : {std::pair{960, 540}, std::pair{2340, 1080}}) {
            const SceneShot login = shoot("login", lang, w, h);
            std::map<std::string, SceneShot::ButtonBox> choice;
            for (const auto& b : login.buttonBoxes)
                for (const char* name : {"GuestBtn", "FacebookBtn", "GoogleBtn", "AppleBtn"})
                    if (b.path.ends_with(name)) choice[name] = b;
            ASSERT_EQ(choice.size(), 4u) << lang << " " << w << "x" << h;
            std::set<int> columns, rows;
            for (const auto& [name, b] : choice) {
                EXPECT_EQ(b.size.x, choice["GuestBtn"].size.x) << name;
                EXPECT_EQ(b.size.y, choice["GuestBtn"].size.y) << name;
                columns.insert(int(std::lround(b.centre.x)));
                rows.insert(int(std::lround(b.centre.y)));
                for (const auto& [other, o] : choice) {
                    if (other <= name) continue;
                    const bool apart = std::abs(b.centre.x - o.centre.x) >= (b.size.x + o.size.x) / 2 ||
                                       std::abs(b.centre.y - o.centre.y) >= (b.size.y + o.size.y) / 2;
                    EXPECT_TRUE(apart) << name << " overlaps " << other;
                }
            }
            const bool grid = columns.size() == 2 && rows.size() == 2, column = columns.size() == 1 && rows.size() == 4;
            EXPECT_TRUE(grid || column) << columns.size() << " columns, " << rows.size() << " rows";
        }
    }
}

// Sampled on the buttons' faces below their captions: the guest's quick start is gold, the
// other choices navy.
TEST(FrontDoor, MainActionIsGoldAndTheOthersNavy) {
    ASSERT_TRUE(text().ready()) << text().error();
    const SceneShot login = shoot("login");
    int checked = 0;
    for (const auto& b : login.buttonBoxes) {
        const bool guest = b.path.ends_with("GuestBtn");
        if (!guest && !b.path.ends_with("FacebookBtn")) continue;
        const uint32_t face = pixelAt(login, {b.centre.x + b.size.x * 0.3f, b.centre.y - b.size.y * 0.34f});
        // The face is a gradient with a sheen, so the sample is near the colour, not on it.
        EXPECT_LT(channelDistance(face, guest ? style::kPrimary : style::kSecondary), 90)
            << b.path << " face " << std::hex << face;
        EXPECT_GT(channelDistance(face, guest ? style::kSecondary : style::kPrimary), 200) << b.path;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// The code entry's field, empty as it opens, shows the catalogue's placeholder in each language.
TEST(FrontDoor, CodeFieldShowsItsPlaceholderWhenEmpty) {
    ASSERT_TRUE(text().ready()) << text().error();
    const std::map<std::string, std::string> placeholder{
        {"en", "Table code"}, {"pa", "ਟੇਬਲ ਕੋਡ"}, {"hi", "टेबल कोड"}};
    for (const auto& [lang, hint] : placeholder) {
        const SceneShot join = shoot("join", lang);
        bool found = false;
        for (const auto& l : join.labelBoxes)
            if (l.path.ends_with("joinCodeField/Text")) {
                found = true;
                EXPECT_EQ(l.text, hint) << lang;
            }
        EXPECT_TRUE(found) << lang << ": no text drawn in the code field";
    }
}
