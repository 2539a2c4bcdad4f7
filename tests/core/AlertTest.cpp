// The alert's four panels, its buttons, the leave confirmation's two-second guard.
#include <gtest/gtest.h>

#include "core/AlertUI.h"
#include "core/PreLoader.h"
#include "engine/scene/GroupOpacity.h"
#include "support/ClientWorld.h"

namespace {

// Reads the panel's own switch. Whether the alert as a whole is visible is a separate matter,
// tested through the root node's scale of 0 or 1.
bool active(engine::Node* panel) {
    return panel->activeSelf();
}

TEST(Alert, LabelsComeFromTheCatalogue) {
    ClientWorld world;
    AlertUI* a = AlertUI::Inst;
    const auto& texts = world.gs()._localData.Alert;
    EXPECT_EQ(a->OK->text(), texts.OK);
    EXPECT_EQ(a->YES->text(), texts.YES);
    EXPECT_EQ(a->NO->text(), texts.NO);
    EXPECT_EQ(a->Watch->text(), texts.Watch);
    EXPECT_EQ(a->Cancel->text(), texts.Cancel);
    EXPECT_EQ(a->WatchVideo->text(), texts.WatchVideo);
    EXPECT_EQ(a->Watchvideoandgetfreechips->text(), texts.Watchvideoandgetfreechips);
    EXPECT_EQ(a->title1->text(), texts.alert);
    EXPECT_EQ(a->title2->text(), texts.alert);
    EXPECT_EQ(a->title3->text(), texts.Permissions);
    EXPECT_EQ(a->continueText->text(), texts.Allow);
    EXPECT_EQ(a->noText->text(), texts.Deny);
}

// Three things make up the alert's state: the root's scale, the background's opacity and the
// active panel. Opening sets the scale and the panel at once and lets only the opacity run.
TEST(Alert, OpensWithAFadeAndClosesAtOnce) {
    ClientWorld world;
    AlertUI* a = AlertUI::Inst;
    EXPECT_EQ(a->node()->localScale().x, 0);
    a->InitAlert("Table is full");
    EXPECT_EQ(a->node()->localScale().x, 1);
    EXPECT_TRUE(active(a->bgAlert));
    EXPECT_FALSE(active(a->exitAlert) || active(a->videoAlert) || active(a->permissionAlert));
    EXPECT_EQ(a->Msg->text(), "Table is full");
    EXPECT_EQ(a->_BG->alpha(), 0);
    // Half of a 0.3 second fade. An exponential ease-out of the usual form 1 - 2^(-10t) stands at
    // about 0.97 for t = 0.5, where a linear fade would be at 0.5 and fail the lower bound.
    world.advance(0.15);
    // Exponential ease-out: most of the way there at half time.
    EXPECT_GT(a->_BG->alpha(), 0.9f);
    EXPECT_LT(a->_BG->alpha(), 1.0f);
    // 0.15 + 0.16 = 0.31 seconds, just past the end of the fade.
    world.advance(0.16);
    EXPECT_EQ(a->_BG->alpha(), 1);

    // No time is advanced after this call, so the checks below prove it skips the fade that the OK
    // button runs.
    a->CloseAlert();
    EXPECT_EQ(a->node()->localScale().x, 0);
    EXPECT_EQ(a->_BG->alpha(), 0);
    EXPECT_FALSE(active(a->bgAlert));
}

// Opening one panel leaves the others as they are, so two can be active together; an error from
// the server first clears the others away.
TEST(Alert, PanelsAreIndependentButAServerErrorOpensAlone) {
    ClientWorld world;
    AlertUI* a = AlertUI::Inst;
    a->InitVideoAlert();
    a->InitPermissionAlert();
    EXPECT_TRUE(active(a->videoAlert) && active(a->permissionAlert));
    EXPECT_EQ(a->permissionText->text(),
              world.gs()._localData.Alert.MicrophoneCamerapermissionsaremandatoryforbetteruserexperiences);
    world.serverRefuses("buyChips", "Not enough chips");
    EXPECT_TRUE(active(a->bgAlert));
    EXPECT_FALSE(active(a->videoAlert) || active(a->permissionAlert));
    EXPECT_EQ(a->Msg->text(), "Not enough chips");
    // Without a message the server's error reads "Nil".
    world.push("buyChips", Json::object(), {}, "error");
    world.frame();
    EXPECT_EQ(a->Msg->text(), "Nil");
}

TEST(Alert, CloseFadesOutThenHides) {
    ClientWorld world;
    AlertUI* a = AlertUI::Inst;
    a->InitAlert("x");
    // Lets the opening fade finish, so that the opacity seen after the click comes from the
    // closing fade alone.
    world.advance(0.3);
    ASSERT_TRUE(world.click("AlertUI/BG/bgAlert/OKBtn"));
    // At 0.2 seconds the alert is nearly transparent but its scale is still 1; the scale and the
    // panel change only when the fade has ended, at 0.31 in this test.
    world.advance(0.2);
    EXPECT_EQ(a->node()->localScale().x, 1);
    EXPECT_LT(a->_BG->alpha(), 0.1f);
    world.advance(0.11);
    EXPECT_EQ(a->node()->localScale().x, 0);
    EXPECT_FALSE(active(a->bgAlert));
}

TEST(Alert, QuitConfirmationQuitsInEveryLanguage) {
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        // The language is stored before the client is built, so the catalogue is already the right
        // one when the texts are read.
        ClientWorld world({.preferences = {{"gameLanguage", static_cast<long long>(language)}}});
        const auto& texts = world.gs()._localData.Alert;
        ASSERT_FALSE(texts.Areyousure.empty());
        world.backKey();
        world.frame();
        AlertUI* a = AlertUI::Inst;
        ASSERT_TRUE(active(a->exitAlert));
        EXPECT_EQ(a->ExitTxt->text(), texts.Areyousure + " \n " + texts.Youwanttoquitthegame);
        // Changed in memory only. The later read passes 1 as its default, so getting 0 proves that
        // quitting really stored the switch.
        world.gs().isMusic = false;
        world.advance(0.3);
        ASSERT_TRUE(world.click("AlertUI/BG/exitAlert/YESBtn"));
        world.frame();
        EXPECT_TRUE(world.engine().quitRequested());
        // Quitting writes the switches.
        EXPECT_EQ(world.prefs().getInt("music", 1), 0);
        EXPECT_TRUE(world.socket().disconnectPacketSent());
    }
}

// The setup leaves the client on the login screen, where the previous test gets the quit question
// from the same key. With the state set to Dashboard the key must open nothing.
TEST(Alert, BackKeyOnlyAsksOnTheLoginScreen) {
    ClientWorld world;
    world.gs().currentState = UIState::Dashboard;
    world.backKey();
    world.frame();
    EXPECT_EQ(AlertUI::Inst->node()->localScale().x, 0);
}

// The clicks fall at 0, 1.9 and 2.1 seconds after the first one. The second is inside the guard
// and sends nothing; the third goes through, which also shows that a swallowed click does not
// start the two seconds again.
TEST(Alert, LeaveConfirmationSendsOncePerTwoSecondsAndNeverQuits) {
    ClientWorld world;
    AlertUI* a = AlertUI::Inst;
    a->InitTableExitAlert();
    EXPECT_EQ(a->ExitTxt->text(), world.gs()._localData.Alert.AreyousureLeave);
    world.advance(0.3);
    ASSERT_TRUE(world.click("AlertUI/BG/exitAlert/YESBtn"));
    // No seat of the table is the player's: a spectator leaves the room.
    EXPECT_EQ(world.requestsNamed("leaveRoom").size(), 1u);
    EXPECT_EQ(world.lastPayload("leaveRoom"), Json::object());
    EXPECT_TRUE(PreLoader::Inst->isShown());
    EXPECT_TRUE(active(a->exitAlert));  // the answer closes it
    EXPECT_FALSE(world.engine().quitRequested());

    // From here the player has a seat, so the next accepted click must send leaveTable instead of
    // leaveRoom. The hook is asked at the time of the click, not when the alert opens.
    world.gs().hooks.HasLocalSeat = [] { return true; };
    world.advance(1.9);
    ASSERT_TRUE(world.click("AlertUI/BG/exitAlert/YESBtn"));
    // The click itself found its button, as asserted above; it is the guard that holds the request
    // back.
    EXPECT_TRUE(world.requestsNamed("leaveTable").empty());
    world.advance(0.2);
    ASSERT_TRUE(world.click("AlertUI/BG/exitAlert/YESBtn"));
    EXPECT_EQ(world.requestsNamed("leaveTable").size(), 1u);
    // Still the one from the first click: a seated player does not send both requests.
    EXPECT_EQ(world.requestsNamed("leaveRoom").size(), 1u);
    world.frame();
    EXPECT_FALSE(world.engine().quitRequested());
}

TEST(Alert, LeaveGuardRunsOnRealTime) {
    ClientWorld world;
    AlertUI::Inst->InitTableExitAlert();
    world.advance(0.3);
    // Stops game time, and only after the opening fade has had its 0.3 seconds. A guard counted in
    // game time would never run out, and the second request below would be missing.
    world.engine().clock().setTimeScale(0);
    ASSERT_TRUE(world.click("AlertUI/BG/exitAlert/YESBtn"));
    world.advance(2.1);
    ASSERT_TRUE(world.click("AlertUI/BG/exitAlert/YESBtn"));
    EXPECT_EQ(world.requestsNamed("leaveRoom").size(), 2u);
}

TEST(Alert, FreeChipsWithoutAVideoToastsAndCloses) {
    ClientWorld world;
    AlertUI* a = AlertUI::Inst;
    a->InitVideoAlert();
    world.advance(0.3);
    ASSERT_TRUE(world.click("AlertUI/BG/videoAlert/WatchBtn"));
    ASSERT_EQ(world.phone().toasts.size(), 1u);
    EXPECT_EQ(world.phone().toasts[0].text, "Reward based video not available! Please try again later.");
    EXPECT_EQ(world.phone().toasts[0].durationCode, 3);
    // The toast does not keep the alert open; the usual closing fade runs after the click.
    world.advance(0.31);
    EXPECT_EQ(a->node()->localScale().x, 0);

    int shown = 0;
    // Now a video is ready, so the same button must call the show hook once and add no second
    // toast.
    world.gs().hooks.IsRewardedVideoReady = [] { return true; };
    world.gs().hooks.ShowRewardedVideo = [&] { ++shown; };
    a->InitVideoAlert();
    world.advance(0.3);
    ASSERT_TRUE(world.click("AlertUI/BG/videoAlert/WatchBtn"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(world.phone().toasts.size(), 1u);
}

TEST(Alert, ContinueAsksForThePermissions) {
    ClientWorld world;
    int asked = 0;
    world.gs().hooks.RequestPermission = [&] { ++asked; };
    AlertUI::Inst->InitPermissionAlert();
    world.advance(0.3);
    ASSERT_TRUE(world.click("AlertUI/BG/permissionAlert/continueBtn"));
    EXPECT_EQ(asked, 1);
    world.advance(0.31);
    EXPECT_EQ(AlertUI::Inst->node()->localScale().x, 0);
    // The panel is opened a second time to try the refusing button; the count staying at 1 shows
    // that it asks for nothing.
    AlertUI::Inst->InitPermissionAlert();
    world.advance(0.3);
    ASSERT_TRUE(world.click("AlertUI/BG/permissionAlert/noBtn"));
    EXPECT_EQ(asked, 1);
}

TEST(Alert, UnknownCodeDoesNothingButClick) {
    ClientWorld world;
    AlertUI::Inst->InitAlert("x");
    // Taken after opening, so a sound played by the opening itself is not counted as the click's.
    const size_t plays = world.audio().plays.size();
    AlertUI::Inst->OnAlertBtnClick("share");
    EXPECT_EQ(world.audio().plays.size(), plays + 1);
    EXPECT_TRUE(AlertUI::Inst->bgAlert->activeSelf());
}

}  // namespace
