// The dashboard: opening and hiding, player display, timed-bonus countdown, buttons, routed
// events, camera backdrop, permissions and the reward collection.
#include <gtest/gtest.h>

#include <cmath>

#include "LobbyWorld.h"
#include "core/AlertUI.h"
#include "core/PreLoader.h"
#include "core/UiArt.h"
#include "economy/StoreUI.h"
#include "engine/io/Files.h"
#include "engine/scene/Button.h"
#include "engine/scene/ParticleEmitter.h"
#include "lobby/PrivateUI.h"
#include "lobby/RulesScript.h"
#include "profile/IMGLoader.h"

namespace {

TEST(Dashboard, LoginAnswerOpensItWithThePlayer) {
    LobbyWorld world;
    // Cleared first, so that the levelBonus request checked below can come only from the sign-in.
    world.clearRequests();
    world.signIn(LobbyWorld::loginData("asha rani", 12'345'678));
    GS& gs = world.gs();
    EXPECT_EQ(gs.currentState, UIState::Dashboard);
    EXPECT_TRUE(world.dashboard().isShown());
    EXPECT_FALSE(gs.isFromSplash);
    EXPECT_EQ(world.text("Dashboard/_userName"), "Asha rani");
    // Chips are shortened to millions with two decimals, rounded: 12,345,678 becomes 12.35M.
    EXPECT_EQ(world.text("Dashboard/_userChip"), "12.35M");
    EXPECT_FLOAT_EQ(world.findComponent<engine::Image>("Dashboard/levelProgress")->fillAmount(), 0.45f);
    EXPECT_EQ(world.text("Dashboard/levelText"), "7");
    EXPECT_EQ(world.dashboard().profilePic->reference(), "3");
    EXPECT_FALSE(world.dashboard().profilePic->isRobo());
    EXPECT_EQ(world.lastPayload("levelBonus"), Json::object());
    // Labels from the catalogue.
    EXPECT_EQ(world.text("Dashboard/storeBtn/getChips"), "GET CHIPS");
    // The text is set although the button is inactive, as the last line of this test shows, so it
    // is right whenever the button is switched on.
    EXPECT_EQ(world.text("Dashboard/freeChipsBtn/GETFREECHIPS"), "GET FREE CHIPS");
    EXPECT_TRUE(world.active("Dashboard/storeBtn"));
    EXPECT_FALSE(world.active("Dashboard/freeChipsBtn"));
}

TEST(Dashboard, NameOfOneCharacterIsRaisedWhole) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // Just the first letter is raised and the rest is left alone, so "zoyA" keeps its capital at
    // the end. The empty name has no first letter and must come through as it is.
    for (const Case& c : {Case{"a", "A"}, Case{"zoyA", "ZoyA"}, Case{"", ""}}) {
        LobbyWorld world;
        world.signIn(LobbyWorld::loginData(c.name));
        EXPECT_EQ(world.text("Dashboard/_userName"), c.shown) << c.name;
    }
}

TEST(Dashboard, OtherScreenNamesHideIt) {
    LobbyWorld world;
    world.signIn();
    // A name other than its own hides the dashboard. Its own name shows it again and sets the
    // state back to Dashboard.
    GS::OpenScreenUI("PlayUI");
    EXPECT_FALSE(world.dashboard().isShown());
    GS::OpenScreenUI("Dashboard");
    EXPECT_TRUE(world.dashboard().isShown());
    EXPECT_EQ(world.gs().currentState, UIState::Dashboard);
}

// --- timed-bonus countdown ---

TEST(DashboardCountdown, FirstTickShowsTheRemainder) {
    struct Case {
        int seconds;
        const char* afterFirstTick;
    };
    // One second is gone at the first tick: 3725 becomes 3724, or 1 hour, 2 minutes and 4 seconds,
    // and 61 becomes 60, shown as 01:00. Hours appear in the text only when there are any.
    for (const Case& c :
         {Case{3725, "READY IN \n 01:02:04"}, Case{59, "READY IN \n 00:58"}, Case{61, "READY IN \n 01:00"}}) {
        LobbyWorld world;
        world.signIn(LobbyWorld::loginData("asha", 2000, c.seconds));
        // The two steps lie on either side of the tick at one second: 0.99 is just before it, 1.01
        // just after.
        world.advance(0.99);
        EXPECT_NE(world.text("bonusText"), c.afterFirstTick) << "before the first tick, " << c.seconds;
        world.advance(0.02);
        EXPECT_EQ(world.text("bonusText"), c.afterFirstTick) << c.seconds;
        EXPECT_TRUE(world.active("bonusText"));
        EXPECT_FALSE(world.active("freeSpinText"));
        EXPECT_EQ(world.dashboard().dailyBonusTime, c.seconds - 1);
    }
}

TEST(DashboardCountdown, ZeroSecondsStopsAtTheFirstTickAndShowsTheReadyLabel) {
    LobbyWorld world;
    world.signIn(LobbyWorld::loginData("asha", 2000, 0));
    // Even with nothing left to wait for, the ready label does not appear at sign-in. The first
    // tick finds the zero and switches the labels.
    EXPECT_FALSE(world.active("freeSpinText"));
    world.advance(1.01);
    EXPECT_FALSE(world.active("bonusText"));
    EXPECT_TRUE(world.active("freeSpinText"));
    EXPECT_EQ(world.text("freeSpinText"), "FREE SPIN");
    // The count stays at 0 and does not go negative, and the repeating call has ended itself.
    EXPECT_EQ(world.dashboard().dailyBonusTime, 0);
    EXPECT_FALSE(world.dashboard().isInvoking("UpdateCollectTimer"));
}

TEST(DashboardCountdown, RunsOutAndThenStaysReady) {
    LobbyWorld world;
    world.signIn(LobbyWorld::loginData("asha", 2000, 3));
    // Three ticks bring 3 down to 00:00, which is still shown as a countdown. It takes a fourth
    // tick, which finds nothing left, to show the ready label.
    world.advance(3.01);
    EXPECT_EQ(world.text("bonusText"), "READY IN \n 00:00");
    EXPECT_FALSE(world.active("freeSpinText"));
    world.advance(1.0);
    EXPECT_TRUE(world.active("freeSpinText"));
    world.advance(5.0);
    EXPECT_TRUE(world.active("freeSpinText"));
}

TEST(DashboardCountdown, ASecondLoginAnswerRestartsItNeverFasterThanTheClock) {
    LobbyWorld world;
    world.signIn(LobbyWorld::loginData("asha", 2000, 100));
    // Stops 0.1 seconds short of the first tick, so that a schedule left over from the first
    // answer would show up soon after the second.
    world.advance(0.9);
    // Reconnection: the login answer comes again with the server's remainder.
    world.signIn(LobbyWorld::loginData("asha", 2000, 100));
    // The first schedule would have ticked 0.1 seconds later; the restarted one ticks a whole
    // second after the restart.
    world.advance(0.95);
    // 0.95 seconds after the restart nothing has been counted yet. A surviving first schedule
    // would have made this 99 and written a text.
    EXPECT_EQ(world.dashboard().CollectTimeSpan, 100);
    EXPECT_EQ(world.text("bonusText"), "");
    // Now 1.05 seconds after the restart: one tick, 99 seconds left, shown as 01:39.
    world.advance(0.1);
    EXPECT_EQ(world.text("bonusText"), "READY IN \n 01:39");
    // Ten seconds later exactly ten more seconds are gone.
    world.advance(10.0);
    EXPECT_EQ(world.text("bonusText"), "READY IN \n 01:29");
    // Two schedules running side by side would have taken 20 seconds off instead of 10.
    EXPECT_EQ(world.dashboard().CollectTimeSpan, 89);
}

TEST(DashboardCountdown, BonusButtonSendsOnlyOnceTheCountdownRanOut) {
    LobbyWorld world;
    world.signIn(LobbyWorld::loginData("asha", 2000, 2));
    // One tick has passed, so one second is left, the 00:01 in the toast below.
    world.advance(1.5);
    world.clearRequests();
    ASSERT_TRUE(world.click("Dashboard/bonusBtn"));
    // The button takes the press but sends nothing and puts up no loader while time is left.
    EXPECT_TRUE(world.requestsNamed("CollectTimerBonus").empty());
    EXPECT_FALSE(PreLoader::Inst->isShown());
    // The press is answered with the time left.
    ASSERT_FALSE(world.phone().toasts.empty());
    EXPECT_EQ(world.phone().toasts.back().text, "READY IN 00:01");

    // 3.5 seconds in all: the tick at 2 reaches zero and the one at 3 makes the bonus ready.
    world.advance(2.0);
    ASSERT_TRUE(world.active("freeSpinText"));
    ASSERT_TRUE(world.click("Dashboard/bonusBtn"));
    ASSERT_EQ(world.requestsNamed("CollectTimerBonus").size(), 1u);
    EXPECT_EQ(world.lastPayload("CollectTimerBonus"), Json::object());
    EXPECT_TRUE(PreLoader::Inst->isShown());
    // The click sound comes first, for every code.
    EXPECT_FALSE(world.audio().plays.empty());
}

TEST(DashboardCountdown, TimerBonusAnswerRestartsWithTheConfiguredTime) {
    LobbyWorld world;
    world.signIn(LobbyWorld::loginData("asha", 2000, 0));
    world.advance(1.01);
    ASSERT_TRUE(world.active("freeSpinText"));
    Json seen;
    // Replaces the real bonus screen with a recorder, so the test sees the parent and the data it
    // would have been opened with.
    world.dashboard().entries.OpenTimerBonus = [&](engine::Node* parent, const Json& data) {
        EXPECT_EQ(parent, world.find("Dashboard"));
        seen = data;
    };
    // Without a bonus nothing happens.
    world.serverSends("CollectTimerBonus", Json::object());
    // Still null means the recorder was never called, and the ready label shows that the countdown
    // was not restarted either.
    EXPECT_TRUE(seen.is_null());
    EXPECT_TRUE(world.active("freeSpinText"));

    world.serverSends("CollectTimerBonus", {{"bonus", {{"bonus_index", 2}}}});
    EXPECT_TRUE(world.gs().isTimerBonus);
    EXPECT_EQ(seen["bonus"]["bonus_index"], 2);
    // The restart takes its time from the configuration, not from the answer: 3600 less one tick
    // is 3599 seconds, shown as 59:59 without an hour part.
    world.advance(1.0);
    // The test configuration's TimerBonusTime is 3600.
    EXPECT_EQ(world.text("bonusText"), "READY IN \n 59:59");
    EXPECT_FALSE(world.active("freeSpinText"));
}

// --- buttons ---

TEST(DashboardButtons, RequestsOfTheButtons) {
    LobbyWorld world;
    world.signIn();
    world.clearRequests();
    ASSERT_TRUE(world.click("Dashboard/profileBtn"));
    EXPECT_EQ(world.lastPayload("userProfile"), (Json{{"userId", "u1"}}));
    // The loader covers the screen until an answer or its limit.
    EXPECT_FALSE(world.click("Dashboard/leaderboardBtn"));
    // Taken down by hand between the presses, since no answer arrives in this test and the loader
    // would block the next button.
    PreLoader::Inst->DisablePreloader();
    ASSERT_TRUE(world.click("Dashboard/leaderboardBtn"));
    EXPECT_EQ(world.lastPayload("leaderBoard"), Json::object());
    PreLoader::Inst->DisablePreloader();
    ASSERT_TRUE(world.click("Dashboard/buddiesBtn"));
    EXPECT_EQ(world.lastPayload("buddyList"), Json::object());
    EXPECT_TRUE(PreLoader::Inst->isShown());
    // The loader gives up after 10 seconds when no answer comes.
    world.advance(10.05);
    EXPECT_FALSE(PreLoader::Inst->isShown());
    // Profile, leader board and buddies make three. The press that the loader blocked sent
    // nothing.
    EXPECT_EQ(world.requests().size(), 3u);
}

TEST(Dashboard, APlayerWithoutAPictureSeesTheirInitialOnTheirColour) {
    LobbyWorld world;
    Json player = LobbyWorld::loginData();
    player["pp"] = "";  // no picture of the player's own
    world.signIn(player);
    auto* view = world.find("Dashboard/profileBtn/profilePic")->getComponent<IMGLoader>();
    ASSERT_TRUE(view->showsInitial());
    // The expected letter and colour come from the same helpers the game uses, so this checks that
    // the view gets the player's own name and id, not which letter or colour is chosen.
    EXPECT_EQ(view->initialLabel()->text(), avatarInitial(world.gs()._myDetail.username));
    EXPECT_EQ(view->ownerColour(), avatarColourOf(world.gs()._myDetail._id));
    const engine::SpriteRef disc = view->icon->sprite();
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->name(), initialDiscName(view->ownerColour()));
    EXPECT_GT(disc->size().x, 0);
    // The disc is made from pixels in memory, so it needs no picture file.
    EXPECT_EQ(disc->source(), engine::Sprite::Source::Pixels);
    // Every picture the dashboard asked for is drawn by the game: none is missing from the assets.
    EXPECT_FALSE(world.logContains("picture not found"));
}

TEST(DashboardButtons, ShareAndRateGoThroughThePhone) {
    LobbyWorld world;
    world.signIn();
    ASSERT_TRUE(world.click("Dashboard/shareBtn"));
    ASSERT_EQ(world.phone().shares.size(), 1u);
    const auto& share = world.phone().shares[0];
    // The product name and the version are joined with nothing between them.
    EXPECT_EQ(share.subject, world.phone().productNameValue + world.phone().appVersionValue);
    EXPECT_EQ(share.text, world.gs()._shareTxt + world.gs().androidAppLink);
    EXPECT_EQ(share.filePath, world.gs().GameIconPath);
    // The comparison above would also hold for two empty paths, so the path is checked on its own.
    EXPECT_FALSE(share.filePath.empty());
    // The attached file is there: the painted icon, written as PNG for the share.
    auto icon = engine::readFile(share.filePath);
    ASSERT_TRUE(icon);
    // The eight bytes with which a PNG file starts.
    EXPECT_EQ(icon->substr(0, 8), "\x89PNG\r\n\x1a\n");

    // A system without a share sheet (the desktop) gets the text in its clipboard, and is told so.
    world.phone().shareSheet = false;
    ASSERT_TRUE(world.click("Dashboard/shareBtn"));
    // Still the one share from before: without a share sheet the phone is not asked to share at
    // all.
    EXPECT_EQ(world.phone().shares.size(), 1u);
    EXPECT_EQ(world.phone().clipboardText, world.gs()._shareTxt + world.gs().androidAppLink);
    ASSERT_FALSE(world.phone().toasts.empty());
    EXPECT_EQ(world.phone().toasts.back().text, "Share text and link copied to the clipboard");

    ASSERT_TRUE(world.click("Dashboard/rateBtn"));
    ASSERT_EQ(world.phone().openedUrls.size(), 1u);
    // Rating opens the same store link that the share text ends with.
    EXPECT_EQ(world.phone().openedUrls[0], world.gs().androidAppLink);
}

TEST(DashboardButtons, HelpOpensTheRulesAndPlayModesTheChooser) {
    LobbyWorld world;
    world.signIn();
    ASSERT_TRUE(world.click("Dashboard/helpBtn"));
    ASSERT_NE(RulesScript::Inst, nullptr);
    EXPECT_EQ(RulesScript::Inst->node()->parent(), world.find("Dashboard"));
    world.backKey();
    // The rules screen takes a moment to go after the back key, so its instance is checked after
    // 0.7 seconds and not at once.
    world.advance(0.7);
    EXPECT_EQ(RulesScript::Inst, nullptr);

    ASSERT_TRUE(world.click("Dashboard/PrivateTableBtn"));
    EXPECT_TRUE(world.gs().isPrivate);
    ASSERT_NE(world.find("Dashboard/PrivateUI"), nullptr);
    EXPECT_TRUE(world.active("Dashboard/PrivateUI/privateMain"));
}

TEST(DashboardButtons, FreeChipsOpensTheVideoOffer) {
    LobbyWorld world;
    world.signIn();
    // The button is off after sign-in and an inactive node cannot be clicked, so the test switches
    // it on first.
    world.dashboard().freeChipsBtn->node()->setActive(true);
    ASSERT_TRUE(world.click("Dashboard/freeChipsBtn"));
    EXPECT_TRUE(AlertUI::Inst->videoAlert->activeSelf());
}

TEST(DashboardButtons, SettingsAndTheChipStoreOpenTheirScreens) {
    LobbyWorld world;
    world.signIn();
    ASSERT_TRUE(world.click("Dashboard/storeBtn"));
    world.advance(0.5);
    ASSERT_NE(StoreUI::Inst, nullptr);
    // The store is removed, and a frame run, before the next press, so that it does not lie over
    // the settings button.
    StoreUI::Inst->node()->destroy();
    world.frame();

    // Starts as true, the opposite of what is expected, so the check fails as well if the entry is
    // never called.
    bool toFront = true;
    world.dashboard().entries.OpenSettings = [&](bool front) { toFront = front; };
    ASSERT_TRUE(world.click("Dashboard/settingBtn"));
    EXPECT_FALSE(toFront);
}

// --- events ---

TEST(DashboardEvents, RoutedToTheirScreens) {
    LobbyWorld world;
    world.signIn();
    std::vector<std::string> calls;
    // Each entry is replaced by a recorder. One shared list shows which screen an event reached
    // and also the order.
    DashboardEntries& e = world.dashboard().entries;
    e.OpenProfile = [&](engine::Node*, const Json& d) { calls.push_back("profile " + d.value("_id", "")); };
    // Two events share this entry, and the type tells them apart: it is the name of the event.
    e.openLeaderboard = [&](engine::Node*, const std::string& type, const Json&) {
        calls.push_back("board " + type);
    };
    e.openShop = [&](engine::Node*, const Json& d) { calls.push_back("shop " + d.dump()); };
    e.OpenBuddiesUI = [&](engine::Node*, const Json&) { calls.push_back("buddies"); };
    e.ShowNotification = [&](const Json&) { calls.push_back("note"); };
    e.ShowNotificationArray = [&](const Json&) { calls.push_back("notes"); };

    world.serverSends("userProfile", {{"_id", "u9"}});
    world.serverSends("leaderBoard", Json::object());
    world.serverSends("leaderBoardWinRatio", Json::object());
    // The shop gets the inner array rather than the whole answer, hence "shop [1,2]" below.
    world.serverSends("shopList", {{"shopDetails", Json::array({1, 2})}});
    world.serverSends("buddyList", Json::object());
    world.serverSends("winnerNotification", Json::object());
    world.serverSends("winnerNotificationList", Json::array());
    EXPECT_EQ(calls, (std::vector<std::string>{"profile u9", "board leaderBoard", "board leaderBoardWinRatio",
                                               "shop [1,2]", "buddies", "note", "notes"}));

    // An open buddies screen is refilled instead.
    calls.clear();
    // Returning true says that an open screen took the data, and then OpenBuddiesUI must not be
    // called as well.
    e.RefillBuddiesUI = [&](const Json&) { return true; };
    world.serverSends("buddyList", Json::object());
    EXPECT_TRUE(calls.empty());

    // A profile answer away from the dashboard is the table's.
    GS::OpenScreenUI("PlayUI");
    // The state is set by hand too, so that both the screen and the state say the player is at the
    // table. The profile recorder must then stay silent.
    world.gs().currentState = UIState::Play;
    world.serverSends("userProfile", {{"_id", "u9"}});
    EXPECT_TRUE(calls.empty());
}

TEST(DashboardEvents, LevelBonusUpdatesTheBarAndOpensTheRewardOnlyWithChips) {
    LobbyWorld world;
    world.signIn();
    int levelUps = 0;
    world.dashboard().entries.OpenLevelUp = [&](engine::Node*) { ++levelUps; };
    // Without chips the level and the bar still change, with 10 xp filling a tenth of the bar, but
    // no reward screen opens.
    world.serverSends("levelBonus", {{"level", 8}, {"xp", 10}});
    EXPECT_EQ(world.text("Dashboard/levelText"), "8");
    EXPECT_FLOAT_EQ(world.dashboard().levelProgress->fillAmount(), 0.1f);
    EXPECT_EQ(levelUps, 0);
    world.serverSends("levelBonus", {{"level", 9}, {"xp", 0}, {"chips", 750}});
    EXPECT_EQ(levelUps, 1);
    // The amount is kept in the shared game state, where it can be read after the event.
    EXPECT_EQ(world.gs().levelBonus.chips, 750);
}

TEST(DashboardEvents, EveryCollectBonusBurstsAHundredChips) {
    LobbyWorld world;
    world.signIn();
    // The total never goes down, so the difference counts exactly what the two answers emitted,
    // whatever was emitted before.
    const auto before = world.dashboard().chipsBlast->emittedTotal();
    world.serverSends("collectBonus", {{"bonus", 500}});
    // An answer without a bonus amount bursts too: two answers of a hundred chips each make 200.
    world.serverSends("collectBonus", Json::object());
    EXPECT_EQ(world.dashboard().chipsBlast->emittedTotal() - before, 200u);
}

// --- camera backdrop ---

TEST(DashboardCamera, NoCameraShowsTheParticles) {
    LobbyWorld world;
    world.signIn();
    // No camera devices are set in this world, so the particles take the place of the camera
    // picture.
    EXPECT_TRUE(world.active("Dashboard/ParticlesObj"));
    EXPECT_FALSE(world.active("Dashboard/rawimage"));
}

// The dust drifts in the open band between the rows: no particle ever crosses a button.
TEST(DashboardCamera, TheParticlesStayOutOfTheButtons) {
    LobbyWorld world;
    world.signIn();
    engine::Node* dust = world.find("Dashboard/ParticlesObj");
    ASSERT_TRUE(dust->activeInHierarchy());
    const auto* emitter = dust->getComponent<engine::ParticleEmitter>();
    // Collected once, before the loop. Whether a button is active is asked anew at each step,
    // since hidden ones cannot be covered.
    std::vector<engine::Button*> buttons = world.find("Dashboard")->getComponentsInChildren<engine::Button>();
    std::size_t seen = 0;
    // 40 steps of a quarter second watch ten seconds of drift, with the living particles checked
    // at each step.
    for (int step = 0; step < 40; ++step) {
        world.advance(0.25);
        for (const engine::Particle& p : emitter->particles()) {
            ++seen;
            // Particle positions are relative to the emitter's node, so its world position is
            // added before comparing with the buttons.
            const engine::Vec3 at = dust->worldPosition() + p.position;
            for (engine::Button* b : buttons) {
                const engine::Node* n = b->node();
                if (!n->activeInHierarchy()) continue;
                const engine::Vec3 c = n->worldPosition();
                // Half the button's size, widened by the particle's size, so a particle whose
                // centre is outside but whose edge reaches in counts as a hit. A button 100 wide
                // and a particle of size 4 collide within 54 of the centre.
                const engine::Vec2 half{n->size().x / 2 + p.size, n->size().y / 2 + p.size};
                EXPECT_FALSE(std::abs(at.x - c.x) < half.x && std::abs(at.y - c.y) < half.y)
                    << "a particle at " << at.x << "," << at.y << " over " << n->name();
            }
        }
    }
    // Without this the test would pass with no particles at all.
    EXPECT_GT(seen, 0u);
}

TEST(DashboardCamera, OneCameraIsUsedOfSeveralTheSecond) {
    struct Case {
        std::vector<engine::CameraDevice> devices;
        const char* opened;
    };
    const Case cases[] = {
        {{{"Back", false}}, "Back"},
        {{{"Back", false}, {"Front", true}}, "Front"},
        {{{"A", false}, {"B", true}, {"C", false}}, "B"},
    };
    // A single camera is taken as it is. Of several it is the second in the list, whatever their
    // number: "Front" of two, "B" of three. Each case needs a new world because the choice is made
    // at sign-in.
    for (const Case& c : cases) {
        LobbyWorld world;
        world.cameras().setDevices(c.devices);
        world.signIn();
        ASSERT_EQ(world.cameras().opened().size(), 1u);
        EXPECT_EQ(world.cameras().opened()[0], c.opened);
        ASSERT_NE(world.dashboard().webcamTexture, nullptr);
        EXPECT_TRUE(world.dashboard().webcamTexture->isPlaying());
        EXPECT_TRUE(world.active("Dashboard/rawimage"));
        // The image shows the stream's own picture object, so new frames appear without setting
        // the sprite again.
        EXPECT_EQ(world.dashboard().rawimage->sprite(), world.dashboard().webcamTexture->picture());
        EXPECT_FALSE(world.active("Dashboard/ParticlesObj"));
        // The first device is logged even where the second is the one opened.
        EXPECT_TRUE(world.logContains(std::string("Webcam available: ") + c.devices[0].name));
    }
}

TEST(DashboardCamera, LeavingForTheTableStopsItComingBackRestartsIt) {
    LobbyWorld world;
    world.cameras().setDevices({{"Back", false}, {"Front", true}});
    world.signIn();
    ASSERT_NE(world.dashboard().webcamTexture, nullptr);
    GS::OpenScreenUI("PlayUI");
    // Leaving releases the stream instead of pausing it, so a null pointer is the state to expect
    // while at the table.
    EXPECT_EQ(world.dashboard().webcamTexture, nullptr);
    EXPECT_FALSE(world.active("Dashboard/rawimage"));
    GS::OpenScreenUI("Dashboard");
    ASSERT_NE(world.dashboard().webcamTexture, nullptr);
    EXPECT_TRUE(world.dashboard().webcamTexture->isPlaying());
    // Coming back opens the camera anew, which makes two openings in all.
    EXPECT_EQ(world.cameras().opened().size(), 2u);
}

// --- permissions ---

TEST(DashboardPermissions, MissingOnesOpenTheAlertWhoseContinueAsksTheSystem) {
    // Passing false starts the world without the permissions granted, and a refusing phone keeps
    // them missing through the sign-in.
    LobbyWorld world(false);
    world.cameras().setDevices({{"Back", false}});
    world.phone().grantOnRequest = false;
    world.signIn();
    EXPECT_TRUE(AlertUI::Inst->permissionAlert->activeSelf());
    // The alert comes first: the system is not asked until the player chooses to continue.
    EXPECT_TRUE(world.phone().requested.empty());

    world.phone().grantOnRequest = true;
    AlertUI::Inst->OnAlertBtnClick("continue");
    // Both are asked for in one go, the microphone before the camera.
    EXPECT_EQ(world.phone().requested,
              (std::vector<std::string>{DashboardUI::kMicrophone, DashboardUI::kCamera}));
    EXPECT_TRUE(world.logContains(">>>>> permission >>> android.permission.CAMERA"));
    EXPECT_TRUE(world.dashboard().isRequestPermission);
}

TEST(DashboardPermissions, FocusRegainedAsksAgainUntilBothAreGranted) {
    LobbyWorld world(false);
    world.phone().grantOnRequest = false;
    world.signIn();
    // The first focus after start already asks.
    world.engine().input().applicationFocus(true);
    world.frame();
    EXPECT_EQ(world.phone().requested.size(), 2u);
    EXPECT_TRUE(world.logContains(" >>> OnApplicationFocus >>>  True"));
    world.engine().input().applicationFocus(false);
    world.frame();
    // Losing the focus asks for nothing; it is the return that does.
    EXPECT_EQ(world.phone().requested.size(), 2u);

    // The player allows the microphone only.
    world.phone().granted.insert(DashboardUI::kMicrophone);
    world.engine().input().applicationFocus(true);
    world.frame();
    // One more request, not two: what is already granted is not asked for again.
    EXPECT_EQ(world.phone().requested.size(), 3u);
    EXPECT_EQ(world.phone().requested.back(), DashboardUI::kCamera);

    world.phone().granted.insert(DashboardUI::kCamera);
    world.engine().input().applicationFocus(true);
    world.frame();
    EXPECT_EQ(world.phone().requested.size(), 3u);
    // With both granted the flag is cleared, and later returns of the focus leave the count at 3.
    EXPECT_FALSE(world.dashboard().isRequestPermission);
    world.engine().input().applicationFocus(true);
    world.frame();
    EXPECT_EQ(world.phone().requested.size(), 3u);
}

TEST(DashboardPermissions, CameraGrantedStartsTheBackdropTwoSecondsLater) {
    LobbyWorld world(false);
    world.cameras().setDevices({{"Back", false}});
    world.signIn();
    ASSERT_NE(world.dashboard().webcamTexture, nullptr);
    // The sign-in has already started the stream. It is stopped here so that playing again can
    // only be the work of the request below.
    world.dashboard().webcamTexture->stop();

    world.dashboard().RequestPermission();
    // 1.95 and then 2.05 seconds after the request, on either side of the two-second delay.
    world.advance(1.95);
    EXPECT_FALSE(world.dashboard().webcamTexture->isPlaying());
    world.advance(0.1);
    EXPECT_TRUE(world.dashboard().webcamTexture->isPlaying());
}

TEST(DashboardPermissions, AGrantWhileAtTheTableLeavesTheCameraOff) {
    LobbyWorld world(false);
    world.cameras().setDevices({{"Back", false}});
    world.signIn();
    GS::OpenScreenUI("PlayUI");
    world.dashboard().RequestPermission();
    // Just past the delay of two seconds: the delayed start has had its turn and must not have
    // opened a camera while the dashboard is hidden.
    world.advance(2.1);
    EXPECT_EQ(world.dashboard().webcamTexture, nullptr);
}

// --- reward collection ---

TEST(DashboardReward, CollectBonusWaitsASecondThenForAUsableConnection) {
    LobbyWorld world;
    world.signIn();
    world.clearRequests();
    world.dashboard().UpdateUserChips(500);
    // 0.95 and then 1.05 seconds, on either side of the one-second wait.
    world.advance(0.95);
    EXPECT_TRUE(world.requestsNamed("collectBonus").empty());
    world.advance(0.1);
    ASSERT_EQ(world.requestsNamed("collectBonus").size(), 1u);
    EXPECT_EQ(world.lastPayload("collectBonus"), (Json{{"bonus", 500}}));

    // Held back while a sign-in is repeated, sent once it is over.
    world.clearRequests();
    // While this flag is set the connection does not count as usable, so even three seconds, well
    // past the first wait, send nothing.
    world.gs().isReloginCalled = true;
    world.dashboard().UpdateUserChips(250);
    world.advance(3.0);
    EXPECT_TRUE(world.requestsNamed("collectBonus").empty());
    world.gs().isReloginCalled = false;
    // The held request goes out within 0.12 seconds of the flag being cleared and still carries
    // its own amount, 250.
    world.advance(0.12);
    EXPECT_EQ(world.lastPayload("collectBonus"), (Json{{"bonus", 250}}));
}

}  // namespace

namespace {

TEST(DashboardLanguage, LabelsFollowTheLanguageSwitch) {
    LobbyWorld world;
    world.signIn();
    // The expected words are read from the language file itself, so a changed translation does not
    // break the test.
    const LocalizationData hindi =
        LocalizationData::loadFile(std::string(CARDGAME_SOURCE_DIR) + "/assets/lang/Hindi.json");
    ASSERT_FALSE(hindi.dashboard.BUDDIES.empty());
    // If the file held the English word, the checks below would pass without any switch having
    // happened.
    ASSERT_NE(hindi.dashboard.BUDDIES, "BUDDIES");
    world.gs().gameLanguage = GameLanguage::Hindi;
    world.gs().UpdateLanguage(GameLanguage::Hindi);
    EXPECT_EQ(world.text("Dashboard/buddiesBtn/buddiesLbl"), hindi.dashboard.BUDDIES);
    EXPECT_EQ(world.text("Dashboard/rateBtn/rateLbl"), hindi.dashboard.RATE);
    EXPECT_EQ(world.text("Dashboard/freeChipsBtn/GETFREECHIPS"), hindi.store.GETFREECHIPS);
    EXPECT_EQ(world.text("freeSpinText"), hindi.dashboard.FREESPIN);
}

TEST(DashboardTableEntry, LoadSuccessPlayHidesTheLoaderAndOpensTheTable) {
    LobbyWorld world;
    world.signIn();
    // The loader is put up with a limit of 10 seconds and no time passes in this test, so it is
    // LoadSuccessPlay that takes it down.
    PreLoader::Inst->EnablePreloader(10, "");
    world.dashboard().LoadSuccessPlay();
    EXPECT_FALSE(PreLoader::Inst->isShown());
    EXPECT_FALSE(world.dashboard().isShown());
    EXPECT_EQ(world.gs().currentState, UIState::Play);
}

}  // namespace
