// The bonus wheel, the timer bonus, the level-up popup and the rewarded-video confirmation.
#include <cmath>

#include "economy/DailyBonusUI.h"
#include "economy/LevelUp.h"
#include "economy/SpinWheel.h"
#include "EconomyWorld.h"

namespace {

// A login answer with a daily bonus for a player holding 2000 chips. `index` is the wheel segment
// and `total` the amount to credit, so 600 must end at 2600. The two are independent: a test can
// send an index the wheel lacks and still name an amount.
Json withBonus(int index, double total, int day) {
    Json d = LobbyWorld::loginData("asha", 2000);
    d["bonus"] = Json{{"total_chips", total}, {"bonus_index", index}, {"day_bonus", total}, {"day", day}};
    return d;
}

// The angle is read as it stands, with full turns included; a wheel one and a half turns on gives
// 540, not 180. The checks for "turning" and for the exact end depend on that.
float angleOf(EconomyWorld& w) {
    return w.find("Dashboard/DailyBonusUI/SpinWheel/wheel")->localEulerAngles().z;
}

// Brings an angle into 0 up to 360. `fmod` keeps the sign of its input, so one call is not enough:
// -90 stays -90, becomes 270 after adding 360, and the outer call leaves it; 495 gives 135, then
// 495, then 135 again.
float mod360(float a) {
    return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f);
}

}  // namespace

TEST(BonusWheel, TheDailySpinEasesToTheServersSegmentAndCreditsExactlyItsAmount) {
    EconomyWorld w;
    w.signIn(withBonus(5, 600, 3));
    ASSERT_NE(DailyBonusUI::Inst, nullptr) << "the login answer's bonus opens the wheel";
    EXPECT_TRUE(w.active("Dashboard/DailyBonusUI/DailyTitle"));
    EXPECT_FALSE(w.active("Dashboard/DailyBonusUI/luckyTitle"));
    EXPECT_TRUE(w.logContains("[Analytics] DailyBonus"));
    EXPECT_EQ(w.text("Dashboard/DailyBonusUI/SpinWheel/wheel/prize0"), "100");
    EXPECT_EQ(w.text("Dashboard/DailyBonusUI/SpinWheel/wheel/prize5"), "600");
    // Day 3: the two days before it are marked.
    const auto& marks = DailyBonusUI::Inst->dayCheckObj;
    EXPECT_TRUE(marks[0]->activeSelf() && marks[1]->activeSelf());
    EXPECT_FALSE(marks[2]->activeSelf());

    w.advance(1.6);  // the wheel has scaled in
    ASSERT_TRUE(w.click("Dashboard/DailyBonusUI/SpinWheel/spinBTN"));
    SpinWheel* wheel = SpinWheel::Inst;
    // The wheel picks `randomTime` itself, so the test computes the end angle from the value
    // picked instead of expecting a fixed one.
    const float total = wheel->TotalTurn(wheel->randomTime, 5);
    EXPECT_GE(wheel->randomTime, 20);
    EXPECT_LE(wheel->randomTime, 24);
    w.advance(2.0);
    const float midway = angleOf(w);
    EXPECT_GT(midway, 360.0f) << "turning";
    EXPECT_LT(midway, total) << "not there yet";
    EXPECT_FALSE(wheel->spinBTN->interactable()) << "one spin per screen";
    // With r between 20 and 24 the spin takes r / 4, or 5 to 6 seconds. Two of them have passed
    // already, and the extra 0.05 puts the clock just after the stop.
    w.advance(wheel->randomTime / 4.0 - 2.0 + 0.05);  // the spin lasts 5 * r / 20 seconds
    EXPECT_FLOAT_EQ(angleOf(w), total);
    // Eight segments of 45 degrees: segment 5 ends at 45 * 3 = 135 once the full turns are taken
    // off.
    EXPECT_FLOAT_EQ(mod360(angleOf(w)), mod360(45.0f * (8 - 5))) << "segment 5 under the pointer";
    EXPECT_EQ(w.gs()._myDetail.chips, 2000) << "credited half a second after the wheel stops";
    // Now 0.55 seconds after the stop, so the half-second wait is over and 2000 + 600 is shown.
    w.advance(0.5);
    EXPECT_EQ(w.gs()._myDetail.chips, 2600);
    EXPECT_EQ(w.text("Dashboard/_userChip"), "2.6K");
    EXPECT_EQ(w.toastTexts().back(), "600 added to your account.");
    EXPECT_FALSE(w.gs().isDailyBonus);
    w.advance(2.1);
    EXPECT_EQ(DailyBonusUI::Inst, nullptr) << "closed two seconds after the collect";
}

TEST(BonusWheel, AResultOutsideThePrizeListDoesNotSpinButStillPaysTheServersAmount) {
    EconomyWorld w;
    // Index 12 has no segment on the wheel, and on day 1 there is no earlier day to mark.
    w.signIn(withBonus(12, 700, 1));
    for (engine::Node* mark : DailyBonusUI::Inst->dayCheckObj) EXPECT_FALSE(mark->activeSelf());
    w.advance(1.6);
    // Clears what the login logged, so the message checked below must come from the click.
    w.clearLog();
    ASSERT_TRUE(w.click("Dashboard/DailyBonusUI/SpinWheel/spinBTN"));
    // There is no spin to wait for, only the half second before the credit: 2000 + 700 = 2700.
    w.advance(0.6);
    EXPECT_TRUE(w.logContains("outside the prize list"));
    EXPECT_FLOAT_EQ(angleOf(w), 0);
    EXPECT_EQ(w.gs()._myDetail.chips, 2700);
}

TEST(BonusWheel, ALoginWithoutBonusOpensNoWheel) {
    EconomyWorld w;
    w.signIn();
    w.advance(1);
    EXPECT_EQ(DailyBonusUI::Inst, nullptr);
}

TEST(TimerBonus, ShowsTheLuckyWheelRestartsTheCountdownAndLeavesTheShownBalance) {
    EconomyWorld w;
    w.signIn(LobbyWorld::loginData("asha", 2000, 0));
    w.advance(1.5);
    ASSERT_TRUE(w.click("Dashboard/bonusBtn"));
    EXPECT_EQ(w.requestsNamed("CollectTimerBonus").size(), 1u);
    w.serverSends("CollectTimerBonus",
                  {{"bonus", {{"total_chips", 300}, {"bonus_index", 2}, {"day_bonus", 0}, {"day", 0}}}});
    ASSERT_NE(DailyBonusUI::Inst, nullptr);
    EXPECT_TRUE(w.active("Dashboard/DailyBonusUI/luckyTitle"));
    EXPECT_FALSE(w.active("Dashboard/DailyBonusUI/DailyTitle"));
    EXPECT_TRUE(w.logContains("[Analytics] PurchaseDailyBonus"));
    EXPECT_FALSE(w.logContains("[Analytics] DailyBonus")) << "the timer wheel is reported apart";
    EXPECT_EQ(w.text("Dashboard/DailyBonusUI/SpinWheel/wheel/prize2"), "150") << "the timer list";
    EXPECT_EQ(DashboardUI::Inst->CollectTimeSpan, 3600);
    w.advance(1.6);
    ASSERT_TRUE(w.click("Dashboard/DailyBonusUI/SpinWheel/spinBTN"));
    // Outlasts the longest spin, 24 / 4 = 6 seconds, and the half second after it, so a credit
    // made by the client would be visible by now.
    w.advance(7);
    // Segment 2 comes to rest at 45 * 6 = 270 degrees.
    EXPECT_FLOAT_EQ(mod360(angleOf(w)), mod360(45.0f * (8 - 2)));
    EXPECT_EQ(w.gs()._myDetail.chips, 2000) << "the server's UC moves the balance of a timer bonus";
}

TEST(BonusWheel, SkipClosesWithoutCreditAndKeepsTheDailyFlag) {
    EconomyWorld w;
    w.signIn(withBonus(1, 200, 2));
    w.advance(1.6);
    ASSERT_TRUE(w.click("Dashboard/DailyBonusUI/closeBtn"));
    w.frame();
    EXPECT_EQ(DailyBonusUI::Inst, nullptr);
    // The flag is cleared by the collect, as the daily spin test shows, and closing the wheel is
    // no collect.
    EXPECT_TRUE(w.gs().isDailyBonus);
    EXPECT_EQ(w.gs()._myDetail.chips, 2000);
}

TEST(LevelUp, ALevelWithChipsOpensThePopupAndALevelWithoutOnlyUpdatesTheBar) {
    EconomyWorld w;
    w.signIn();
    // No `chips` in the answer means no popup, yet the level on the dashboard must still change.
    w.serverSends("levelBonus", {{"level", 8}, {"xp", 10}});
    EXPECT_EQ(LevelUp::Inst, nullptr);
    EXPECT_EQ(w.text("Dashboard/levelText"), "8");
    w.serverSends("levelBonus", {{"level", 9}, {"xp", 0}, {"chips", 9000}});
    ASSERT_NE(LevelUp::Inst, nullptr);
    EXPECT_EQ(w.text("Dashboard/LevelUp/panel/message"), "Your Level Up Bonus is 9K Chips");
    w.advance(0.6);
    ASSERT_TRUE(w.click("Dashboard/LevelUp/panel/closeBtn"));
    w.advance(0.6);
    EXPECT_EQ(LevelUp::Inst, nullptr);
    EXPECT_EQ(w.gs()._myDetail.chips, 2000) << "the balance moves with the server's UC";
}

TEST(CollectBonus, TheToastShowsTheServersAmountOnlyWhenItIsThere) {
    EconomyWorld w;
    w.signIn();
    // Counted before and after, since earlier steps may have left toasts of their own; an answer
    // without `bonus` must add none.
    const size_t before = w.toastTexts().size();
    w.serverSends("collectBonus", Json::object());
    EXPECT_EQ(w.toastTexts().size(), before);
    w.serverSends("collectBonus", {{"bonus", 500}});
    EXPECT_EQ(w.toastTexts().back(), "500 added to your account.");
}
