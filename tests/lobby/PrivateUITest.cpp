// The table chooser: both modes' panel flows, the stake slider and the requests it sends.
#include <gtest/gtest.h>

#include "LobbyWorld.h"
#include "core/PreLoader.h"
#include "engine/scene/Widgets.h"
#include "lobby/PrivateUI.h"

namespace {

// A signed-in player with a given ladder, balance and last boot amount, the chooser open.
struct Chooser {
    LobbyWorld world;
    // Points into the scene tree and is not reset when the chooser goes, so read it only while
    // gone() is false.
    PrivateUI* ui = nullptr;
    std::vector<std::string> analytics;

    // Mode 1 opens the private chooser, other values the public one. Ladder and boot amount are
    // written after sign-in and before the click, so the opening chooser finds them in place.
    Chooser(int mode, std::vector<int32_t> ladder = {100, 500, 1000, 5000}, double chips = 2000,
            double boot = 0) {
        world.signIn(LobbyWorld::loginData("asha", chips));
        world.gs()._BetValues = std::move(ladder);
        world.gs()._tableInfo.boot_amount = boot;
        // Drops the requests made during sign-in; the tests can then count only what the chooser
        // sends.
        world.clearRequests();
        // The hook captures this, so a Chooser has to stay where it was built: a copy or a move
        // would leave the hook writing to the old object.
        world.gs().hooks.analytics = [this](const std::string& name, const Json&) {
            analytics.push_back(name);
        };
        EXPECT_TRUE(world.click(mode == 1 ? "Dashboard/PrivateTableBtn" : "Dashboard/PlayNowBtn"));
        ui = world.find("Dashboard/PrivateUI")->getComponent<PrivateUI>();
        // Long enough for the background to become fully opaque, which the public mode test relies
        // on.
        world.advance(0.3);
    }
    bool active(const char* panel) { return world.active(std::string("Dashboard/PrivateUI/") + panel); }
    bool click(const std::string& path) { return world.click("Dashboard/PrivateUI/" + path); }
    // The close paths remove the node from the tree, so a failed lookup is the sign that the
    // chooser has ended.
    bool gone() { return world.find("Dashboard/PrivateUI") == nullptr; }
};

TEST(TableChooser, StakeSliderRangeAndPreselection) {
    struct Case {
        std::vector<int32_t> ladder;
        double chips;
        double boot;
        float max;
        std::string shown;
    };
    // max is a ladder index, not an amount. In the row with boot 600 the next higher stake is 1000
    // at index 2, just within the range that 2000 chips allow. In the last row 10000 chips cover
    // all six stakes, hence max 5, and boot 2500 selects index 4.
    const Case cases[] = {
        {{100, 500, 1000, 5000}, 700, 0, 1, "100"},
        {{100, 500, 1000, 5000}, 50, 0, 0, "100"},
        {{100, 500, 1000, 5000}, 2000, 1000, 2, "1K"},
        {{100, 500, 1000, 5000}, 2000, 5000, 2, "1K"},
        {{100, 500, 1000, 5000}, 2000, 0, 2, "100"},
        {{100, 500, 1000, 5000}, 2000, 600, 2, "1K"},
        {{5, 10, 25, 50, 150, 300, 500, 1000}, 2000, 10, 7, "10"},
        {{100, 250, 500, 1000, 2500, 5000}, 10000, 2500, 5, "2.5K"},
    };
    for (const Case& c : cases) {
        Chooser chooser(0, c.ladder, c.chips, c.boot);
        engine::Slider* slider = chooser.ui->betSlider;
        EXPECT_EQ(slider->minValue(), 0);
        EXPECT_EQ(slider->maxValue(), c.max) << c.chips << " chips";
        EXPECT_EQ(chooser.ui->betValueTxt->text(), c.shown) << c.chips << " chips, boot " << c.boot;
        // The request is built from the chosen stake, so index and slider have to agree from the
        // start, before the player touches anything.
        EXPECT_EQ(chooser.ui->betIndex, static_cast<int>(slider->value()));
    }
}

TEST(TableChooser, SliderMovesTheStakeAndNeverBelowTheFirst) {
    // The balance covers the whole ladder, so the slider runs up to index 3.
    Chooser chooser(0, {100, 500, 1000, 5000}, 100000);
    chooser.ui->betSlider->setValue(3);
    EXPECT_EQ(chooser.ui->betValueTxt->text(), "5K");
    // Calls the handler directly with a value below the slider's minimum of 0, to show that the
    // handler itself stops at the first stake.
    chooser.ui->OnSliderValueChange(-2);
    EXPECT_EQ(chooser.ui->betIndex, 0);
    EXPECT_EQ(chooser.ui->betValueTxt->text(), "100");
    // Dragging the slider to its right end through the input path.
    ASSERT_TRUE(chooser.world.drag(chooser.ui->betSlider->node(), {400, 0}));
    // The drag of 400 units reaches the right end, index 3, the last of four stakes.
    EXPECT_EQ(chooser.ui->betIndex, 3);
}

TEST(TableChooser, PublicModeOpensOnTheChooserAndAsksForATable) {
    // A boot of 1000 preselects index 2, which is the bv of 1000 in the request further down
    // although the slider is not touched.
    Chooser chooser(0, {100, 500, 1000, 5000}, 2000, 1000);
    EXPECT_FALSE(chooser.world.gs().isPrivate);
    EXPECT_TRUE(chooser.active("privateObj"));
    EXPECT_TRUE(chooser.active("SelectTitle"));
    EXPECT_FALSE(chooser.active("privateMain"));
    EXPECT_FALSE(chooser.active("privateTitle"));
    EXPECT_EQ(chooser.world.text("Dashboard/PrivateUI/privateObj/4PlayerBtn/_4PLAYER"), "4 PLAYERS");
    EXPECT_EQ(chooser.world.text("Dashboard/PrivateUI/SelectTitle/SELECTTABLE"), "SELECT TABLE");
    EXPECT_FLOAT_EQ(chooser.ui->_BG->alpha(), 1);

    ASSERT_TRUE(chooser.click("privateObj/4PlayerBtn"));
    const auto sent = chooser.world.requestsNamed("selectTableAndJoin");
    ASSERT_EQ(sent.size(), 1u);
    // The seat count comes from the button pressed, the stake from the slider.
    EXPECT_EQ(sent[0]["data"].dump(), R"({"bv":1000,"ms":4,"_ip":1,"gameType":"normal"})");
    EXPECT_TRUE(chooser.world.requestsNamed("createPrivateTable").empty());
    EXPECT_TRUE(PreLoader::Inst->isShown());
    // Public mode reports the same event name as private mode.
    EXPECT_EQ(chooser.analytics, std::vector<std::string>{"CreatePrivateTable"});
    // The chooser is not removed within the click but by the next frame.
    chooser.world.frame();
    EXPECT_TRUE(chooser.gone());
}

TEST(TableChooser, PublicModeCloseLeavesTheWholeScreen) {
    Chooser chooser(0);
    ASSERT_TRUE(chooser.click("privateObj/privateCloseBtn"));
    // 0.15 seconds falls inside the fade: the node still exists but is already partly transparent.
    // With the following 0.2 seconds the fade is over.
    chooser.world.advance(0.15);
    EXPECT_FALSE(chooser.gone());
    EXPECT_LT(chooser.ui->_BG->alpha(), 1);
    chooser.world.advance(0.2);
    EXPECT_TRUE(chooser.gone());
    // The constructor cleared the list, so an empty one shows that neither opening nor closing
    // sent a request.
    EXPECT_TRUE(chooser.world.requests().empty());
}

TEST(TableChooser, PrivateModeCreatesATableOfFiveSeats) {
    // 700 chips cover the stakes 100 and 500, so index 1, set below, is the top of the slider.
    Chooser chooser(1, {100, 500, 1000, 5000}, 700);
    EXPECT_TRUE(chooser.world.gs().isPrivate);
    EXPECT_TRUE(chooser.active("privateMain"));
    EXPECT_TRUE(chooser.active("privateTitle"));
    EXPECT_FALSE(chooser.active("privateObj"));
    EXPECT_FALSE(chooser.active("joinObj"));
    EXPECT_EQ(chooser.world.text("Dashboard/PrivateUI/privateMain/createBtn/CreateTable"), "Create Table");

    ASSERT_TRUE(chooser.click("privateMain/createBtn"));
    EXPECT_FALSE(chooser.active("privateMain"));
    EXPECT_TRUE(chooser.active("privateObj"));
    // Back to the choice, and in again.
    ASSERT_TRUE(chooser.click("privateObj/privateCloseBtn"));
    EXPECT_TRUE(chooser.active("privateMain"));
    EXPECT_FALSE(chooser.active("privateObj"));
    // Longer than the closing fade takes. The chooser being still there shows that this button
    // only went back a step, while in public mode the same button leaves the screen.
    chooser.world.advance(0.5);
    EXPECT_FALSE(chooser.gone());
    ASSERT_TRUE(chooser.click("privateMain/createBtn"));
    chooser.ui->betSlider->setValue(1);
    ASSERT_TRUE(chooser.click("privateObj/5PlayerBtn"));
    // Same payload shape as for a public table; only the request name tells the server that the
    // table is private.
    EXPECT_EQ(chooser.world.lastPayload("createPrivateTable").dump(),
              R"({"bv":500,"ms":5,"_ip":1,"gameType":"normal"})");
    EXPECT_TRUE(chooser.world.requestsNamed("selectTableAndJoin").empty());
    chooser.world.frame();
    EXPECT_TRUE(chooser.gone());
}

TEST(TableChooser, PrivateModeJoinsByTheCodeAsTyped) {
    Chooser chooser(1);
    ASSERT_TRUE(chooser.click("privateMain/joinBtn"));
    EXPECT_TRUE(chooser.active("joinObj"));
    EXPECT_FALSE(chooser.active("privateMain"));
    // The click gives the field the focus, so the typed text lands there.
    ASSERT_TRUE(chooser.click("joinObj/joinCodeField"));
    chooser.world.typeText(" 0042 ");
    chooser.world.frame();
    // Out and back in clears the field.
    ASSERT_TRUE(chooser.click("joinObj/joinCloseBtn"));
    EXPECT_TRUE(chooser.active("privateMain"));
    EXPECT_FALSE(chooser.active("joinObj"));
    ASSERT_TRUE(chooser.click("privateMain/joinBtn"));
    // The field object lives on while its panel is hidden, so the old code has to be cleared on
    // the way back in.
    EXPECT_EQ(chooser.ui->joinCodeField->text(), "");

    ASSERT_TRUE(chooser.click("joinObj/joinCodeField"));
    chooser.world.typeText("123456");
    chooser.world.frame();
    ASSERT_TRUE(chooser.click("joinObj/joinTableBtn"));
    // The code travels as a JSON string. As a number, a code such as 0042 would lose its leading
    // zeros.
    EXPECT_EQ(chooser.world.lastPayload("joinPrivateTable"), (Json{{"code", "123456"}}));
    // Comparing the whole list also shows that switching panels and typing reported nothing.
    EXPECT_EQ(chooser.analytics, std::vector<std::string>{"JoinPrivateTable"});
    EXPECT_TRUE(PreLoader::Inst->isShown());
    chooser.world.frame();
    EXPECT_TRUE(chooser.gone());
}

// The code entry opens ready for typing: the caret shows, and the placeholder stands in the field
// whenever it is empty (before typing, after erasing, after leaving and coming back).
TEST(TableChooser, CodeFieldShowsItsPlaceholderWhileEmptyAndItsCaretWhileFocused) {
    Chooser chooser(1);
    ASSERT_TRUE(chooser.click("privateMain/joinBtn"));
    engine::TextField* field = chooser.ui->joinCodeField;
    const std::string hint = chooser.world.gs()._localData.privateTable.TableCode;
    // An empty hint would make the comparisons below pass for a field that shows nothing at all.
    ASSERT_FALSE(hint.empty());
    // No click on the field comes before this: opening the panel gives it the focus.
    EXPECT_TRUE(field->focused());
    EXPECT_TRUE(field->caretNode()->activeSelf());
    // The label shows the hint in place of the missing text; the hint is not part of the field's
    // own text.
    EXPECT_EQ(field->textLabel()->text(), hint);
    chooser.world.typeText("42");
    EXPECT_EQ(field->textLabel()->text(), "42");
    // One call removes one character, so "42" needs two.
    field->backspace();
    field->backspace();
    EXPECT_EQ(field->textLabel()->text(), hint);
    chooser.world.typeText("7");
    ASSERT_TRUE(chooser.click("joinObj/joinCloseBtn"));
    ASSERT_TRUE(chooser.click("privateMain/joinBtn"));
    EXPECT_EQ(field->textLabel()->text(), hint);
}

// The slider writes its lowest and highest stake under its ends: the highest is the last the
// balance covers, not the ladder's top.
TEST(TableChooser, SliderShowsTheStakesAtItsEnds) {
    Chooser chooser(0, {100, 500, 1000, 5000}, 2000);
    EXPECT_EQ(chooser.world.text("Dashboard/PrivateUI/privateObj/betMinTxt"), "100");
    EXPECT_EQ(chooser.world.text("Dashboard/PrivateUI/privateObj/betMaxTxt"), "1K");
}

TEST(TableChooser, AnEmptyCodeIsSentAsAnEmptyString) {
    Chooser chooser(1);
    ASSERT_TRUE(chooser.click("privateMain/joinBtn"));
    // An empty field does not hold the request back, and the key is still present with an empty
    // value.
    ASSERT_TRUE(chooser.click("joinObj/joinTableBtn"));
    EXPECT_EQ(chooser.world.lastPayload("joinPrivateTable"), (Json{{"code", ""}}));
}

TEST(TableChooser, CloseStopsInputAndFadesOut) {
    Chooser chooser(1);
    ASSERT_TRUE(chooser.click("privateMain/closeBtn"));
    // Input is switched off at the click itself, not when the fade ends.
    EXPECT_FALSE(chooser.ui->_BG->interactable());
    // A second press during the fade does nothing.
    chooser.world.click("Dashboard/PrivateUI/privateMain/createBtn");
    // A create press that got through would have hidden this panel and shown privateObj.
    EXPECT_TRUE(chooser.active("privateMain"));
    // Just past the closing fade, counted from the click.
    chooser.world.advance(0.31);
    EXPECT_TRUE(chooser.gone());
}

TEST(TableChooser, ServerErrorLeavesThePlayerOnTheDashboard) {
    Chooser chooser(0);
    ASSERT_TRUE(chooser.click("privateObj/5PlayerBtn"));
    // The click has already started the chooser's removal and shown the preloader, so the refusal
    // has to take the preloader down again or it would stay over the dashboard.
    chooser.world.serverRefuses("selectTableAndJoin", "You do not have enough chips for this table.");
    EXPECT_TRUE(chooser.gone());
    EXPECT_EQ(chooser.world.gs().currentState, UIState::Dashboard);
    EXPECT_FALSE(PreLoader::Inst->isShown());
}

TEST(TableChooser, TableListReplacesTheStoredStakes) {
    LobbyWorld world;
    world.signIn();
    // The quoted 250 is read as a number, and 5000000000 needs the 64-bit type.
    world.serverSends("tableList", Json::array({100, "250", 5000000000LL}));
    EXPECT_EQ(world.gs().tableList, (std::vector<int64_t>{100, 250, 5000000000LL}));
    // A list with an unreadable element is dropped whole.
    world.serverSends("tableList", Json::array({1, "x"}));
    // Still the three stakes from before: a list taken over in part would have left one, a list
    // taken over in full two.
    EXPECT_EQ(world.gs().tableList.size(), 3u);
}

}  // namespace
