// The result screen ("userWinner"): countdown, winner rows, headline, celebration and buttons.
#include <gtest/gtest.h>

#include "PlayTable.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "engine/scene/Widgets.h"
#include "profile/IMGLoader.h"
#include "table/WinUI.h"

namespace {

// The "w" key is written only for a player who got out. Its absence, not a zero, marks the one
// left with cards.
Json entry(int si, const std::string& name, double won, double chips, bool out) {
    Json e{{"si", si}, {"name", name}, {"pp", "pics/" + name + ".png"}, {"won", won}, {"chips", chips}};
    if (out) e["w"] = 1;
    return e;
}

// Seats 0 and 2 got out and won; seat 1 was left with cards; seat 3 got out but is not listed.
Json result(const Json& winners, const Json& extra = Json::object()) {
    Json data{
        {"winners", winners},
        {"pi", Json::array({entry(0, "Me", 1500, 6500, true), entry(1, "Player1", 0, 900, false),
                            entry(2, "Player2", 1500, 2500, true), entry(3, "Player3", 0, 900, true)})}};
    // Extra keys are written last, so they can add to the payload or replace its winners or
    // entries.
    for (auto it = extra.begin(); it != extra.end(); ++it) data[it.key()] = it.value();
    return data;
}

class Result : public ::testing::Test {
  protected:
    void SetUp() override {
        dealTable(world, {"k-9", "l-3"}, {{"c-2"}, {"c-12"}, {"c-13"}});
        // Leaves a card on the table, so that the tests of the clearing have something to clear.
        serverThrow(world, 1, "c-2");
        // Applies to each draw the table makes, not just the advert's. The lambda reads the member
        // at call time, so a test can change the draw between two events; with draw at 39, a range
        // starting at 0 gives 39, capped at the range's upper end.
        world.ui().random.range = [this](int lo, int hi) { return draw < 0 ? lo : std::min(hi, lo + draw); };
        world.ui().hooks.showInterstitial = [this] { ++adverts; };
        world.ui().hooks.playTableVideo = [this] { ++videos; };
    }
    std::string countdown() { return WinUI::Inst ? WinUI::Inst->countDownTxt->text() : "(closed)"; }
    // The result screen must be open, as the instance is used without a check. The names come in
    // the order of the container's children, which is the order the rows are listed in.
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (const auto& child : WinUI::Inst->container->children())
            names.push_back(child->getComponent<WinnerRend>()->playerName->text());
        return names;
    }
    WinnerRend* row(size_t i) { return WinUI::Inst->container->children().at(i)->getComponent<WinnerRend>(); }
    TableWorld world;
    int draw = -1;  // added to each draw's lowest value; -1 gives the lowest
    int adverts = 0;
    int videos = 0;
};

TEST_F(Result, CountsDownToTheNextGameAndCloses) {
    struct Case {
        const char* what;
        Json extra;
        int from;
        int videos;
    };
    const Case cases[] = {{"no video", Json::object(), 10, 0}, {"video", Json{{"playVideo", "1"}}, 25, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share the fixture's counters, so they start again from zero here.
        videos = adverts = 0;
        world.serverSends("userWinner", result(Json::array({2}), c.extra));
        ASSERT_NE(WinUI::Inst, nullptr);
        EXPECT_EQ(videos, c.videos);
        // A video takes the advert's place: even with a draw that would show an advert, none is
        // asked for.
        EXPECT_EQ(adverts, c.videos ? 0 : 1);  // the draw of 0 is below 40
        for (int t = c.from; t >= 1; --t) {
            EXPECT_EQ(countdown(), "New game starting in " + std::to_string(t) + " seconds.");
            // The last step is cut to 0.98 so that the screen can be checked just before and just
            // after its end. Counting from 10, nine full seconds and 0.98 make 9.98, still open;
            // 0.04 more makes 10.02, closed. With the video the same happens around 25.
            world.advance(t > 1 ? 1.0 : 0.98);
        }
        EXPECT_NE(WinUI::Inst, nullptr);
        world.advance(0.04);
        EXPECT_EQ(WinUI::Inst, nullptr);
    }
}

TEST_F(Result, FadesInOverThreeTenths) {
    world.serverSends("userWinner", result(Json::array({2})));
    // One frame lets the fade begin. The later checks then fall at about 0.15 seconds, partly
    // faded in, and 0.35, past the end, where the alpha must be exactly 1.
    world.frame();
    EXPECT_LT(WinUI::Inst->UI->alpha(), 0.1f);
    world.advance(0.15);
    EXPECT_GT(WinUI::Inst->UI->alpha(), 0.3f);
    EXPECT_LT(WinUI::Inst->UI->alpha(), 1.0f);
    world.advance(0.2);
    EXPECT_FLOAT_EQ(WinUI::Inst->UI->alpha(), 1.0f);
}

TEST_F(Result, WithoutAConfigurationItClosesAtOnce) {
    world.gs()._config.reset();  // direct mode: no next-round time
    // Seat 0 wins here on purpose: a local win starts the celebration, so the closing has
    // something to take away with it.
    world.serverSends("userWinner", result(Json::array({0})));
    EXPECT_EQ(WinUI::Inst, nullptr);
    EXPECT_FALSE(world.ui().blast.alive());  // the celebration went with it
    EXPECT_TRUE(world.ui().UserCards.empty());
}

TEST_F(Result, TheAdvertChanceIsFortyInAHundred) {
    // 39 and 40 are the two sides of the limit: the advert is shown for draws below 40, which in a
    // range of 0 to 99 is forty values out of a hundred.
    for (int d : {39, 40}) {
        adverts = 0;
        draw = d;
        world.serverSends("userWinner", result(Json::array({2})));
        EXPECT_EQ(adverts, d < 40 ? 1 : 0) << d;
        // Closes the screen, so that the second draw is tested on a newly opened result.
        ASSERT_TRUE(world.click("WinUI/Panel/continueBtn"));
        world.frame();
    }
}

TEST_F(Result, RowsFollowTheWinnerListAndTheSeats) {
    world.ui().LeftUser(3);  // seat 3's view is gone
    // Winners may arrive as numbers, as text, or as text with quotes inside it: "2" and "\"3\""
    // are read as seats 2 and 3. The rows keep the order of this list, not the order of the seats.
    world.serverSends("userWinner", result(Json::array({"2", 9, "\"3\"", 0, "x"})));
    // Seat 9 has no entry and "x" is no seat index: no rows for them.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Player2", "Player3", "Me"}));
    EXPECT_EQ(row(0)->chipsText->text(), "+1.5K");  // the change, signed
    // A seated winner shows the seat's picture; one without a seat loads "pp".
    EXPECT_EQ(row(0)->profileIMage->loadCount(), 1);
    // An empty reference together with the same sprite as the seat shows that the picture was
    // handed over from the seat's view and not loaded again by its path.
    EXPECT_TRUE(row(0)->profileIMage->reference().empty());
    EXPECT_EQ(row(0)->profileIMage->profileSprite(), world.seat(2)->profilePic->profileSprite());
    EXPECT_EQ(row(1)->profileIMage->reference(), "pics/Player3.png");
    // Seated winners take their new balance.
    EXPECT_EQ(world.seat(2)->_player.chips, 2500);
    EXPECT_EQ(world.seat(2)->playerChipTxt->text(), GS::FormatNumber(2500));
    // The payload gives seat 1 a balance of 900, yet the seat keeps the 1000 it sat down with,
    // because only seats in the winner list are updated.
    EXPECT_EQ(world.seat(1)->_player.chips, 1000);  // not a winner: unchanged
    // The first entry without "w" is the player left with cards.
    EXPECT_EQ(WinUI::Inst->loserPic->reference(), "pics/Player1.png");
    EXPECT_FALSE(WinUI::Inst->loserPic->isRobo());
}

TEST_F(Result, AWinnersNameIsPlainText) {
    Json data = result(Json::array({2}));
    data["pi"][2]["name"] = "<color=#ff0000>EVIL";
    world.serverSends("userWinner", data);
    engine::Label* name = row(0)->playerName;
    EXPECT_FALSE(name->richText());
    // If the tag were read as markup it would vanish from the text and colour the rest. A single
    // span that still holds the tag proves that a player's name can't style the screen.
    ASSERT_EQ(name->spans().size(), 1u);
    EXPECT_EQ(name->spans()[0].text, "<color=#ff0000>EVIL");
}

TEST_F(Result, NoLoserPictureWhenEveryoneGotOut) {
    Json data = result(Json::array({2}));
    // Seat 1 was the only entry without "w", so now no entry qualifies as the player left with
    // cards.
    data["pi"][1]["w"] = 1;
    world.serverSends("userWinner", data);
    EXPECT_EQ(WinUI::Inst->loserPic->loadCount(), 0);
}

TEST_F(Result, ALocalWinCelebratesAndALossDoesNot) {
    struct Case {
        const char* what;
        Json winners;
        bool won;
    };
    // In the winning case the local player is second in the list: any place in it counts as a win,
    // not just the first.
    for (const Case& c : {Case{"win", Json::array({2, 0}), true}, Case{"loss", Json::array({2}), false}}) {
        SCOPED_TRACE(c.what);
        // Each case gets its own table, so that sounds, voices and emitted coins of the first
        // can't be mistaken for those of the second.
        TableWorld w;
        dealTable(w, {"k-9", "l-3"}, {{"c-2"}, {"c-12"}, {"c-13"}});
        VoiceLog voices(w.ui());
        // Pins the draws to two above their lowest value, which keeps the run the same each time.
        w.ui().random.range = [](int lo, int) { return lo + 2; };
        const int resultSounds = w.soundPlays(4);
        w.serverSends("userWinner", result(c.winners));
        EXPECT_EQ(w.soundPlays(4), resultSounds + 1);
        WinUI* ui = WinUI::Inst;
        EXPECT_EQ(ui->winLbl->activeSelf(), c.won);
        EXPECT_EQ(ui->gameOverLbl->activeSelf(), !c.won);
        EXPECT_EQ(w.ui().blast.alive(), c.won);
        EXPECT_EQ(voices.kinds, c.won ? std::vector<int>{0} : std::vector<int>{});
        // 0.38 and then 0.04 seconds lie on either side of 0.4, when the coins burst out. A loss
        // emits none at either moment.
        w.advance(0.38);
        EXPECT_EQ(ui->coinParticalSys->emittedTotal(), 0u);
        w.advance(0.04);
        EXPECT_EQ(ui->coinParticalSys->emittedTotal(), c.won ? 17u : 0u);
    }
}

TEST_F(Result, TheTableIsClearedBehindTheResult) {
    world.serverSends("userWinner", result(Json::array({2})));
    EXPECT_TRUE(world.ui().UserCards.empty());
    EXPECT_TRUE(world.ui()._TableDeckCardlist.empty());
    EXPECT_TRUE(world.ui().TableDeckCardList.empty());
    EXPECT_FALSE(world.ui().centerChip->activeSelf());
    for (SPlayer* seat : world.ui().playersData) EXPECT_EQ(seat->playerCardCountTxt->text(), "0");
    EXPECT_EQ(world.ui().playersData.size(), 4u);  // the same seats stay for the next game
    // The next game's deal may arrive while the result is still shown.
    world.serverSends("SDC", TableWorld::deal({{"l-2", "l-5"}, {"c-2"}, {"c-3"}, {"c-4"}}));
    // Three seconds are enough for the deal to finish but far short of the ten-second countdown,
    // so the screen must still be open. The new hand also has to survive, which it wouldn't if the
    // clearing ran at the closing instead of the opening.
    world.advance(3);
    EXPECT_NE(WinUI::Inst, nullptr);
    EXPECT_EQ(world.handNames(), (std::vector<std::string>{"l-2", "l-5"}));
}

TEST_F(Result, ContinueAndExitClose) {
    world.serverSends("userWinner", result(Json::array({0})));
    ASSERT_TRUE(world.ui().blast.alive());
    const int clicks = world.soundPlays(0);
    ASSERT_TRUE(world.click("WinUI/Panel/continueBtn"));
    world.frame();
    EXPECT_EQ(world.soundPlays(0), clicks + 1);
    EXPECT_EQ(WinUI::Inst, nullptr);
    EXPECT_FALSE(world.ui().blast.alive());
    // Continue only closes the screen; the player keeps his seat, so no request to leave may go
    // out. Exit, below, sends one with an empty payload and shows the loader.
    EXPECT_TRUE(world.requestsNamed("leaveTable").empty());

    world.serverSends("userWinner", result(Json::array({2})));
    ASSERT_TRUE(world.click("WinUI/Panel/exitBtn"));
    world.frame();
    EXPECT_EQ(WinUI::Inst, nullptr);
    EXPECT_EQ(world.lastPayload("leaveTable"), Json::object());
    EXPECT_TRUE(PreLoader::Inst->isShown());
    // No answer to the request is sent here, so the loader has to go by itself, within 10.1
    // seconds.
    world.advance(10.1);
    EXPECT_FALSE(PreLoader::Inst->isShown());
}

TEST(ResultRows, ChipChangesAreSigned) {
    struct Case {
        double change;
        const char* text;
    };
    // A gain gets a plus sign and zero gets no sign. A loss is written with the real minus sign,
    // U+2212, so comparing with an ordinary hyphen would fail.
    for (Case c : {Case{134, "+134"}, Case{1500, "+1.5K"}, Case{0, "0"}, Case{-250, "\u2212250"}})
        EXPECT_EQ(signedChips(c.change), c.text) << c.change;
}

TEST_F(Result, RowsWearTheirPlacesAndTheOwnRowStandsOut) {
    world.serverSends("userWinner", result(Json::array({2, 0})));
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"Player2", "Me"}));
    struct Expect {
        const char* place;
        bool medal;
        bool own;
    };
    // Places follow the winner list: seat 2 comes first and gets "1", the local seat 0 comes
    // second and gets "2". Both places carry a medal, but only the local player's row is
    // highlighted.
    const Expect expected[] = {{"1", true, false}, {"2", true, true}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row(i)->placeTxt->text(), expected[i].place);
        EXPECT_EQ(row(i)->medal->enabled(), expected[i].medal);
        EXPECT_EQ(row(i)->ownHighlight->activeSelf(), expected[i].own);
        EXPECT_EQ(row(i)->chipsText->text(), "+1.5K");
    }
    EXPECT_NE(row(0)->medal->sprite(), row(1)->medal->sprite());  // gold, then silver
    // The player left with cards is named; he is not the local player.
    EXPECT_EQ(WinUI::Inst->loserName->text(), "Player1");
    EXPECT_FALSE(WinUI::Inst->loserHighlight->activeSelf());
}

TEST_F(Result, TheLocalPlayerLeftWithCardsIsMarkedInTheLoserRow) {
    Json data = result(Json::array({2, 1}));
    // Swaps the roles of seats 0 and 1: seat 0 loses its "w" and becomes the player left with
    // cards, while seat 1 gains one and joins the winners. The local player is then in no winner
    // row, so neither row may be highlighted.
    data["pi"][0].erase("w");
    data["pi"][1]["w"] = 1;
    world.serverSends("userWinner", data);
    EXPECT_EQ(WinUI::Inst->loserName->text(), "Me");
    EXPECT_TRUE(WinUI::Inst->loserHighlight->activeSelf());
    for (size_t i = 0; i < 2; ++i) EXPECT_FALSE(row(i)->ownHighlight->activeSelf());
}

// Four winners of a five-seat game: every row inside the list, the list clear of the player left
// with cards, and the buttons kSpace3 or more inside the panel.
TEST(ResultLayout, FourWinnersFitAndTheButtonsKeepTheirMargin) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(5, world.seats(5)));
    Json pi = Json::array();
    // Seat 4 alone gets no "w", so the screen has its largest list here, four winners, together
    // with a player left with cards.
    for (int si = 0; si < 5; ++si)
        pi.push_back(entry(si, "Player" + std::to_string(si), 100, 1000, si != 4));
    world.serverSends("userWinner", Json{{"winners", {3, 1, 0, 2}}, {"pi", pi}});
    ASSERT_NE(WinUI::Inst, nullptr);
    WinUI& ui = *WinUI::Inst;
    engine::Node* panel = ui.container->parent();
    // Positions are local to the parent node. For a node that isn't a direct child of the panel,
    // pass the parent's position as the offset, or the boxes can't be compared. A row at y 30 in a
    // list at y 50 is centred at 80 on the panel; with a height of 20 it spans 70 to 90.
    auto box = [](const engine::Node* n, engine::Vec2 offset = {}) {
        struct Box {
            float left, right, bottom, top;
        };
        const engine::Vec3 at = n->localPosition();
        const engine::Vec2 half{n->size().x / 2, n->size().y / 2};
        return Box{offset.x + at.x - half.x, offset.x + at.x + half.x, offset.y + at.y - half.y,
                   offset.y + at.y + half.y};
    };
    const auto list = box(ui.container);
    ASSERT_EQ(ui.container->childCount(), 4u);
    const engine::Vec2 origin{ui.container->localPosition().x, ui.container->localPosition().y};
    for (const auto& child : ui.container->children()) {
        const auto r = box(child.get(), origin);
        EXPECT_GE(r.bottom, list.bottom - 0.01f) << child->name();
        EXPECT_LE(r.top, list.top + 0.01f) << child->name();
    }
    const engine::Vec2 loserAt{ui.loserObj->localPosition().x, ui.loserObj->localPosition().y};
    // The y axis points up, so the list is clear of the caption when the list's bottom is at or
    // above the caption's top.
    EXPECT_GE(list.bottom, box(ui.loserObj->findChild("Caption"), loserAt).top);
    const float halfW = panel->size().x / 2, halfH = panel->size().y / 2;
    for (const char* name : {"continueBtn", "exitBtn"}) {
        const auto b = box(panel->findChild(name));
        // The panel's box is centred on its own origin, so its lower edge is at minus half its
        // height and adding that half gives the margin. The left and right margins are worked out
        // the same way from half the width.
        EXPECT_GE(b.bottom + halfH, style::kSpace3) << name;
        EXPECT_GE(halfW - b.right, style::kSpace3) << name;
        EXPECT_GE(b.left + halfW, style::kSpace3) << name;
        EXPECT_LE(b.top, box(ui.countDownTxt->node()).bottom) << name;
    }
}

TEST_F(Result, TextsComeFromThePlayersCatalogue) {
    world.gs().gameLanguage = GameLanguage::Hindi;
    world.gs().UpdateLanguage(GameLanguage::Hindi);
    const loc::playing& hi = world.gs()._localData.playing;
    // Guards the comparisons below: if the Hindi catalogue held the English text, they would pass
    // without showing that the language was used.
    ASSERT_NE(hi.YOUWON, "YOU WON!");
    world.serverSends("userWinner", result(Json::array({0})));
    engine::Node* panel = WinUI::Inst->container->parent();
    auto text = [&](const char* path) { return panel->findChild(path)->getComponent<engine::Label>()->text(); };
    EXPECT_EQ(text("winLbl"), hi.YOUWON);
    // This label is hidden after a win, yet its text must be set too, since the texts are filled
    // in whichever headline is shown.
    EXPECT_EQ(text("gameOverLbl"), hi.GAMEOVER);
    EXPECT_EQ(text("continueBtn/Caption"), hi.CONTINUE);
    EXPECT_EQ(text("exitBtn/Caption"), hi.EXIT);
    EXPECT_EQ(text("loserObj/Caption"), hi.LeftWithCards);
    std::string ten = hi.NewGameStartingInX;
    // Puts the number where the catalogue's sentence has its first X, so each language can place
    // it where its grammar needs it. A sentence without an X makes the replace throw and fails the
    // test.
    ten.replace(ten.find('X'), 1, "10");
    EXPECT_EQ(countdown(), ten);
}

}  // namespace
