// The rules pages (buttons, swipes, dots, back key), the welcome popup and the stake list.
#include <gtest/gtest.h>

#include "LobbyWorld.h"
#include "lobby/RulesScript.h"
#include "lobby/WagerUI.h"
#include "lobby/WelcomePopup.h"

namespace {

struct Rules {
    LobbyWorld world;
    RulesScript* rules = nullptr;

    Rules() {
        world.signIn();
        EXPECT_TRUE(world.click("Dashboard/helpBtn"));
        // Inst is already set when the click returns, since the button creates the screen at once.
        rules = RulesScript::Inst;
        // Lets the opening animation reach full size, so that presses and swipes start from a
        // resting screen.
        world.advance(0.6);
    }
    // Runs from 0 to 1 over five pages, so page p rests at p/4.
    float scroll() const { return rules->sb->horizontalNormalizedPosition(); }
    void press(const char* button) { EXPECT_TRUE(world.click(std::string("RulesScript/_rect/") + button)); }
    // Negative dx drags to the left, which turns forward.
    void swipe(float dx) { EXPECT_TRUE(world.drag(world.find("RulesScript/_rect/Pages"), {dx, 0})); }
};

TEST(RulesScreen, OpensOnTheFirstOfFivePagesWithTheRules) {
    Rules r;
    // Holds the last page's index, not the number of pages.
    EXPECT_EQ(r.rules->noOfPage, 4);
    EXPECT_EQ(r.rules->page, 0);
    EXPECT_FLOAT_EQ(r.scroll(), 0);
    EXPECT_EQ(r.rules->_rect->localScale().x, 1);
    EXPECT_FLOAT_EQ(r.rules->_blurBG->alpha(), 1);
    EXPECT_FALSE(r.world.text("RulesScript/_rect/Pages/Content/Page0/title").empty());
    EXPECT_FALSE(r.world.text("RulesScript/_rect/Pages/Content/Page4/body").empty());
    EXPECT_EQ(r.rules->Rounds.size(), 5u);
    // roundClr[1] marks the current page's dot, roundClr[0] the others.
    EXPECT_EQ(r.rules->Rounds[0]->tint(), r.rules->roundClr[1]);
    EXPECT_EQ(r.rules->Rounds[1]->tint(), r.rules->roundClr[0]);
}

TEST(RulesScreen, NextStopsOnTheLastPageAndSnapsBackThere) {
    Rules r;
    // One press more than there are flips, so the fifth already meets the last page.
    for (int i = 1; i <= 5; ++i) {
        r.press("nextBtn");
        r.world.advance(0.1);
        // Halfway through a flip the position must have left the previous page: for press 2 it
        // lies above 0.25. The fifth press expects no more than the fourth, as the page no longer
        // changes.
        EXPECT_GT(r.scroll(), (std::min(i, 4) - 1) / 4.0f) << "moving during the flip " << i;
        r.world.advance(0.11);
    }
    EXPECT_EQ(r.rules->page, 4);
    EXPECT_FLOAT_EQ(r.scroll(), 1);
    EXPECT_EQ(r.rules->Rounds[4]->tint(), r.rules->roundClr[1]);
    EXPECT_EQ(r.rules->Rounds[3]->tint(), r.rules->roundClr[0]);
    // A sixth press: the page stays and the pages go back to the end.
    r.rules->moveRuleScreen(0.9f);
    // The pages were just pushed to 0.9, so this press has something to pull back to 1.
    r.press("nextBtn");
    r.world.advance(0.21);
    EXPECT_EQ(r.rules->page, 4);
    EXPECT_FLOAT_EQ(r.scroll(), 1);

    r.press("backBtn");
    r.world.advance(0.21);
    EXPECT_EQ(r.rules->page, 3);
    EXPECT_FLOAT_EQ(r.scroll(), 0.75f);
}

TEST(RulesScreen, BackOnTheFirstPageStaysThere) {
    Rules r;
    r.press("backBtn");
    // Slightly longer than one flip, so the position has settled.
    r.world.advance(0.21);
    EXPECT_EQ(r.rules->page, 0);
    EXPECT_FLOAT_EQ(r.scroll(), 0);
}

TEST(RulesScreen, SwipesTurnPagesBeyond150UnitsShortDragsSnapBack) {
    Rules r;
    struct Step {
        float dx;
        float page;
    };
    // Left swipes go forward, right swipes back; 100 units are not enough.
    const Step steps[] = {{-100, 0}, {-200, 1}, {-200, 2}, {100, 2}, {200, 1}, {160, 0}, {200, 0}, {-149, 0}};
    // Each swipe starts from the page the previous one left. The last 200 comes when page 0 is
    // already reached and changes nothing; -149 falls just short of the limit.
    for (const Step& s : steps) {
        r.swipe(s.dx);
        r.world.advance(0.21);
        EXPECT_EQ(r.rules->page, s.page) << "swipe " << s.dx;
        // page is a float, so this is no integer division: page 1 gives 0.25.
        EXPECT_FLOAT_EQ(r.scroll(), s.page / 4) << "swipe " << s.dx;
        EXPECT_EQ(r.rules->Rounds[static_cast<size_t>(s.page)]->tint(), r.rules->roundClr[1]);
    }
    // Keeps the last drag's distance even though that drag turned no page.
    EXPECT_FLOAT_EQ(r.rules->resultPos.x, -149);
}

TEST(RulesScreen, BackKeyAndCloseButtonShrinkItAway) {
    for (bool backKey : {true, false}) {
        Rules r;
        // Taken after the opening, so that only the closing sound is counted.
        const size_t sounds = r.world.audio().plays.size();
        if (backKey) {
            r.world.backKey();
            // The back key is acted on in the next frame, unlike the button, which reacts within
            // the click.
            r.world.frame();
        } else {
            r.press("closeBtn");
        }
        EXPECT_EQ(r.world.audio().plays.size(), sounds + 1);
        // Partway through the shrinking; the further 0.35 seconds bring it to its end, where the
        // node goes and Inst becomes null.
        r.world.advance(0.3);
        ASSERT_NE(r.world.find("RulesScript"), nullptr);
        EXPECT_LT(r.rules->_rect->localScale().x, 1);
        r.world.advance(0.35);
        EXPECT_EQ(r.world.find("RulesScript"), nullptr);
        EXPECT_EQ(RulesScript::Inst, nullptr);
    }
}

TEST(RulesScreen, PagesFollowTheLanguage) {
    LobbyWorld world;
    world.signIn();
    // The comma operator runs Create first, so the title is read from the pages it has just built.
    const std::string english = (RulesScript::Create(world.find("Dashboard")), world.text("Page0/title"));
    world.find("RulesScript")->destroy();
    // Lets the destroyed screen leave the tree; otherwise the short path "Page0/title" could still
    // find the English page.
    world.frame();
    world.gs().gameLanguage = GameLanguage::Hindi;
    RulesScript::Create(world.find("Dashboard"));
    EXPECT_NE(world.text("Page0/title"), english);
    EXPECT_FALSE(world.text("Page0/title").empty());
}

TEST(WelcomePopupScreen, GreetsThePlayerAndRefreshesTheDashboardWhenClosed) {
    LobbyWorld world;
    world.signIn(LobbyWorld::loginData("meera"));
    WelcomePopup* popup = WelcomePopup::Create(world.root());
    EXPECT_EQ(popup->title->text(), "Welcome meera");
    EXPECT_EQ(popup->msg->text(), world.gs()._localData.welCome.msg);
    world.advance(0.6);
    // topRef marks the height at which the popup comes to rest after its opening move.
    EXPECT_EQ(popup->popUp->localPosition().y, popup->topRef->localPosition().y);
    EXPECT_FLOAT_EQ(popup->_blurBG->alpha(), 1);

    // Changes the balance without a server message, so the dashboard's label keeps its old 2K
    // until something refreshes it.
    world.gs()._myDetail.chips = 999;
    const size_t sounds = world.audio().plays.size();
    ASSERT_TRUE(world.click("WelcomePopup/popUp/closeBtn"));
    // The button's click and the closing's own click.
    EXPECT_EQ(world.audio().plays.size(), sounds + 2);
    // The popup is still closing here and the label is unchanged: the refresh belongs to the end
    // of the closing, not to the click.
    world.advance(0.45);
    ASSERT_NE(WelcomePopup::Inst, nullptr);
    EXPECT_EQ(world.text("Dashboard/_userChip"), "2K");
    world.advance(0.1);
    EXPECT_EQ(WelcomePopup::Inst, nullptr);
    EXPECT_EQ(world.text("Dashboard/_userChip"), "999");
}

TEST(StakeList, CellsShowTheStakeAndAskForThatTable) {
    LobbyWorld world;
    world.signIn();
    world.clearRequests();
    WagerUI* list = WagerUI::Create(world.find("Dashboard"));
    // Creates one cell for each stake, in the order given.
    list->Init({500, 2500});
    // The opening starts with the first frame after creation.
    world.advance(0.52);
    const auto cells = world.findAll("WagerCell");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1]->getComponent<WagerCell>()->coinTxt->text(), "2.5K\nCHIPS");
    EXPECT_EQ(wagerCellText(2500), "2.5K\nCHIPS");
    EXPECT_EQ(list->helpOBJ->localScale().x, 1);
    EXPECT_FALSE(list->isAnim);

    // Calls the handler directly instead of clicking through the scene.
    cells[0]->getComponent<WagerCell>()->onWagerClick();
    // This request carries no seat count, unlike the chooser's request of the same name.
    EXPECT_EQ(world.lastPayload("selectTableAndJoin").dump(), R"({"bv":500,"gameType":"normal"})");
    // The list outlives the choice while it closes, and is gone by 0.55 seconds.
    world.advance(0.45);
    EXPECT_NE(WagerUI::Inst, nullptr);
    world.advance(0.1);
    EXPECT_EQ(WagerUI::Inst, nullptr);
}

}  // namespace
