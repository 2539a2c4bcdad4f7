// The lobby's screens drawn offscreen in the three languages: the chooser in both modes, the code
// entry, the rules pages and the welcome popup. Each must draw, and every character of every label
// must have a glyph in its font (no boxes). Pictures go to <build>/screenshots/lobby-*.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "LobbyWorld.h"
#include "engine/render/Canvas.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextRenderer.h"
#include "lobby/RulesScript.h"
#include "lobby/WelcomePopup.h"

namespace {

namespace fs = std::filesystem;

// Built on first use and kept for the whole run, so the 18 pictures (six screens, three languages)
// and the glyph check share one set of fonts.
engine::TextRenderer& text() {
    static engine::TextRenderer r;
    return r;
}

// Samples every seventh pixel both ways and keeps only the upper four bits of three bytes, so
// slight shading does not count as a new colour. A blank picture yields 1.
size_t colours(const engine::Bitmap& b) {
    std::set<uint32_t> seen;
    for (int y = 0; y < b.height; y += 7)
        for (int x = 0; x < b.width; x += 7) seen.insert(b.at(x, y) & 0xF0F0F0);
    return seen.size();
}

struct Screen {
    // Becomes part of the picture's file name, so it has to be unique in the list.
    const char* name;
    std::function<void(LobbyWorld&)> open;
};

const Screen kScreens[] = {
    {"chooser", [](LobbyWorld& w) { EXPECT_TRUE(w.click("Dashboard/PlayNowBtn")); }},
    {"private", [](LobbyWorld& w) { EXPECT_TRUE(w.click("Dashboard/PrivateTableBtn")); }},
    {"code",
     [](LobbyWorld& w) {
         // The join button sits inside the private chooser, which therefore has to be opened
         // first.
         EXPECT_TRUE(w.click("Dashboard/PrivateTableBtn"));
         EXPECT_TRUE(w.click("Dashboard/PrivateUI/privateMain/joinBtn"));
     }},
    {"rules", [](LobbyWorld& w) { EXPECT_TRUE(w.click("Dashboard/helpBtn")); }},
    {"rules-last",
     [](LobbyWorld& w) {
         EXPECT_TRUE(w.click("Dashboard/helpBtn"));
         // Gives the opening time to run. Four steps from page 0 then lead to page 4, the last
         // one.
         w.advance(0.7);
         for (int i = 0; i < 4; ++i) RulesScript::Inst->OnHelpBtnClick("next");
     }},
    {"welcome", [](LobbyWorld& w) { WelcomePopup::Create(w.find("Dashboard")); }},
};

TEST(LobbyScreenShots, DrawInEveryLanguageWithoutMissingGlyphs) {
    ASSERT_TRUE(text().ready()) << text().error();
    const fs::path out = fs::path(CARDGAME_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    const char* langs[] = {"en", "pa", "hi"};
    // The index doubles as the expected gameLanguage value: 0 for en, 1 for pa, 2 for hi.
    for (int language = 0; language < 3; ++language) {
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::string(screen.name) + " " + langs[language]);
            // A new world for each picture keeps panels and popups of the previous screen out of
            // it.
            LobbyWorld world;
            Json login = LobbyWorld::loginData("asha");
            login["lang"] = language == 0 ? "en" : language == 1 ? "pa" : "hi";
            world.signIn(login);
            // Without this check a language that was not taken over would still give a picture,
            // under the wrong name.
            ASSERT_EQ(static_cast<int>(world.gs().gameLanguage), language);
            screen.open(world);
            // Lets opening fades and moves finish before the scene is drawn.
            world.advance(1.0);

            engine::OffscreenTarget target(1280, 720, text());
            ASSERT_TRUE(target.ok()) << target.error();
            engine::Engine& eng = world.engine();
            engine::SceneRenderer renderer(eng.sprites().assetDir());
            renderer.draw(eng.scene(), eng.view(), target.canvas());
            const engine::Bitmap image = target.snapshot();
            EXPECT_GT(colours(image), 3u);
            size_t labels = 0;
            eng.scene().visitDrawOrder([&](const engine::DrawItem& item) {
                auto* l = item.node->getComponent<engine::Label>();
                // Only labels a player could see are checked; disabled, empty or practically
                // transparent ones are passed over.
                if (!l || !l->enabled() || item.alpha <= 0.001f || l->text().empty()) return;
                ++labels;
                for (const auto& m : text().missingGlyphs(l->text()))
                    ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(m.codepoint)
                                  << " has no glyph in \"" << l->text() << "\"";
            });
            // Keeps the glyph check from passing merely because the walk met no labels.
            EXPECT_GT(labels, 3u);
            const fs::path file =
                out / (std::string("lobby-") + screen.name + "-" + langs[language] + ".png");
            EXPECT_TRUE(engine::saveBitmapPng(image, file.string())) << file;
        }
    }
}

}  // namespace
