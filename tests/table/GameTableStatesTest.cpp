// "GT" in every table state, and the screen's entry points for other screens.
#include <gtest/gtest.h>

#include "TableWorld.h"
#include "core/AlertUI.h"
#include "core/UiBuild.h"
#include "engine/scene/Widgets.h"
#include "table/PlayUILayout.h"

namespace {

// Arriving at the table through "GT" is tested for each state the message can name, followed by
// the ways in and out of the table screen: the video, the music, the language, the leave
// confirmation and the hooks that open other screens. This helper puts a dealt hand into the seats
// of the message, so that a player arriving in mid-game can get card views without a separate
// deal. Each test builds its own TableWorld and sets its hooks before sending the message meant to
// fire them.
std::vector<SeatSetup> dealtSeats(TableWorld& world, int count) {
    auto seats = world.seats(count);
    auto hands = TableWorld::hands(count);
    for (int si = 0; si < count; ++si) seats[static_cast<size_t>(si)].cards = hands[static_cast<size_t>(si)];
    return seats;
}

// The seats hold cards in every case, yet only "StartDealingCard" and "RoundStarted" turn them
// into views of the local hand. An unknown state keeps the pot and shows the searching text, and
// "winnerDeclare" empties the pot.
TEST(GameTableStates, EveryState) {
    struct Case {
        // Sent as "tst"; the empty string leaves the key out of the message altogether.
        std::string tst;
        // Decides the text after "winnerDeclare": 2 goes back to searching, 4 asks the player to
        // wait for the next round.
        int ap;
        double pot;          // expected pot total
        size_t handViews;    // views of the local hand
        size_t tableCards;   // cards placed on the table
        int turnSi;          // seat with the turn, -1 for none
        std::string status;  // status text, "" for a hidden panel (seating three showed "searching")
        bool countdownRunning;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0, -1, "Searching for a player...", false},
        {"StartDealingCard", 0, 400, 13, 0, -1, "Dealing the cards", false},
        {"RoundStarted", 0, 400, 13, 2, 1, "", false},
        {"RoundTimerStarted", 0, 400, 0, 0, -1, "Game starting in 4 seconds", true},
        {"winnerDeclare", 2, 0, 0, 0, -1, "Searching for a player...", false},
        {"winnerDeclare", 4, 0, 0, 0, -1, "Wait for the next round", false},
        {"restart", 0, 400, 0, 0, -1, "Searching for a player...", false},
        {"somethingElse", 0, 400, 0, 0, -1, "Searching for a player...", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tst + " ap " + std::to_string(c.ap));
        // A new world for each case, so no pot, hand or countdown carries over from the row
        // before.
        TableWorld world;
        // The same extras go into each case, so the differences come from "tst" and "ap" alone.
        // "ath" has one entry per seat, and the two "U" entries place nothing, which is why
        // "RoundStarted" expects two table cards.
        Json extra{
            {"tos", 1},   {"userTurnTimer", 12}, {"cd", 3},   {"pv", 400}, {"ath", {"U", "l-3", "U", "k-9"}},
            {"Timer", 4}, {"video", ""},         {"ap", c.ap}};
        if (!c.tst.empty()) extra["tst"] = c.tst;
        world.serverSends("GT", TableWorld::table(4, dealtSeats(world, 4), extra));
        PlayUI& ui = world.ui();
        EXPECT_EQ(ui._tableAmount, c.pot);
        EXPECT_EQ(ui.UserCards.size(), c.handViews);
        EXPECT_EQ(ui._TableDeckCardlist.size(), c.tableCards);
        // Without a state the dealer sent as "cd" is not taken over and stays 0, just as the 400
        // in "pv" is left out of the pot.
        EXPECT_EQ(world.gs().DEALER_SI, c.tst.empty() ? 0 : 3);
        for (SPlayer* seat : ui.playersData)
            EXPECT_EQ(seat->isTurn, seat->_player.si == c.turnSi) << seat->_player.si;
        EXPECT_EQ(world.statusShown(), !c.status.empty());
        if (!c.status.empty()) {
            EXPECT_EQ(world.status(), c.status);
        }
        // A routine id of 0 means that no countdown is running.
        EXPECT_EQ(ui._roundTimerRoutine != 0, c.countdownRunning);
    }
}

// The position in "ath" is the seat: "k-5" belongs to seat 0, "l-3" to seat 1 and "k-9" to seat 3.
// Seat 2 has not played, so three views are made and the third of them lies at seat 3's spot.
TEST(GameTableStates, RoundStartedPlacesTableCardsAtTheirSeatsAndStartsTheTurn) {
    TableWorld world;
    auto seats = dealtSeats(world, 4);
    // Leaves 12 cards, matching the card of seat 0 that already lies on the table.
    seats[0].cards.erase(seats[0].cards.begin());  // the local player already played
    world.serverSends("GT", TableWorld::table(4, seats,
                                              Json{{"tst", "RoundStarted"},
                                                   {"tos", 0},
                                                   {"userTurnTimer", 12.5},
                                                   {"pv", 10},
                                                   {"ath", {"k-5", "l-3", "U", "k-9"}}}));
    PlayUI& ui = world.ui();
    ASSERT_EQ(ui._TableDeckCardlist.size(), 3u);
    const std::pair<const char*, int> placed[] = {{"k-5", 0}, {"l-3", 1}, {"k-9", 3}};
    for (size_t i = 0; i < 3; ++i) {
        CardCell* view = ui._TableDeckCardlist[i];
        SCOPED_TRACE(placed[i].first);
        EXPECT_EQ(view->_card->card_name, placed[i].first);
        EXPECT_TRUE(view->showsFace());
        EXPECT_EQ(view->node()->parent(), ui.DeckcardParent);
        // Looked up by seat and not by the order of the views, otherwise "k-9" would land at seat
        // 2's spot.
        const LandingSpot& spot = k4LandingSpots[static_cast<size_t>(placed[i].second)];
        EXPECT_EQ(view->node()->worldPosition(), spot.position);
        EXPECT_EQ(view->node()->localEulerAngles().z, spot.rotationZ);
        EXPECT_EQ(view->_card->_deckindex, placed[i].second);
        // Cards lying on the table must not catch touches meant for what is beneath them.
        EXPECT_FALSE(view->node()->getComponent<engine::Image>()->raycastTarget());
    }
    // k-5 led; l-3 does not beat it; k-9 does. Tints are not refreshed on entry.
    EXPECT_FALSE(ui._TableDeckCardlist[0]->_card->isHigh);
    EXPECT_FALSE(ui._TableDeckCardlist[1]->_card->isHigh);
    EXPECT_TRUE(ui._TableDeckCardlist[2]->_card->isHigh);
    for (CardCell* view : ui._TableDeckCardlist) EXPECT_EQ(view->tint(), engine::Color::white());
    // Hand shown at once, then the local turn with spades to follow.
    EXPECT_EQ(ui.UserCards.size(), 12u);
    EXPECT_TRUE(ui.isMyTurn);
    EXPECT_TRUE(world.seat(0)->isTurn);
    for (CardCell* view : ui.UserCards) {
        // The led suit is k, so exactly the cards of that type can be tapped and the rest of the
        // hand is locked.
        EXPECT_EQ(view->card_Btn->interactable(), view->_card->card_type == CardType::k)
            << view->_card->card_name;
    }
    // Just beyond the 12.5 s of the turn, a fraction that would be lost if the timer were read as
    // a whole number.
    world.advance(12.6);
    EXPECT_FALSE(world.seat(0)->turnIndicator->node()->activeSelf());
}

// The address arrives under two keys: "video" when entering and "playVideo" with the round
// countdown. Clearing the string in between keeps the first fetch from standing in for the second.
TEST(GameTableStates, TableVideoIsFetchedWhenNamed) {
    TableWorld world;
    std::string fetched;
    world.ui().hooks.fetchTableVideo = [&](const std::string& url) { fetched = url; };
    world.serverSends(
        "GT", TableWorld::table(4, dealtSeats(world, 4),
                                Json{{"tst", "RoundStarted"}, {"video", "http://127.0.0.1:7456/v.mp4"}}));
    EXPECT_EQ(fetched, "http://127.0.0.1:7456/v.mp4");
    fetched.clear();
    world.serverSends("RTS", Json{{"rts", 3}, {"playVideo", "http://127.0.0.1:7456/w.mp4"}});
    EXPECT_EQ(fetched, "http://127.0.0.1:7456/w.mp4");
}

// One entry must send one event, named after the variant and carrying the boot amount from
// "tblBootedAmount".
TEST(TableScreen, EnteringSendsTheVariantAnalyticsEvent) {
    TableWorld world;
    std::vector<std::pair<std::string, Json>> events;
    world.gs().hooks.analytics = [&](const std::string& name, const Json& params) {
        events.push_back({name, params});
    };
    world.serverSends("GT", TableWorld::table(4, world.seats(4), Json{{"tblBootedAmount", 250}}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "normal");
    EXPECT_EQ(events[0].second, (Json{{"bootvalue", 250.0}}));
}

// The table mutes the music whatever the setting says. Leaving must restore the setting rather
// than simply unmute, or a player who had turned music off would hear it again.
TEST(TableScreen, MusicIsMutedAtTheTableAndFollowsTheSettingAfterwards) {
    for (bool musicOn : {true, false}) {
        TableWorld world;
        world.gs().isMusic = musicOn;
        world.serverSends("GT", TableWorld::table(4, world.seats(4)));
        EXPECT_TRUE(world.gs().BgSfx->mute());
        world.serverSends("leaveTable", Json{{"uid", TableWorld::kMe}, {"chips", 1}});
        EXPECT_EQ(world.gs().BgSfx->mute(), !musicOn);
    }
}

TEST(TableScreen, LanguageSwitchRelabelsTheTable) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(2)));
    // Copied, not referenced, because the label's own text is about to be replaced.
    const std::string english = world.ui().Bet->text();
    world.gs().gameLanguage = GameLanguage::Hindi;
    world.gs().UpdateLanguage(GameLanguage::Hindi);
    EXPECT_NE(world.ui().Bet->text(), english);
    EXPECT_EQ(world.ui().Bet->text(), world.gs()._localData.playing.Tokens);
    // Labels of waiting seats are relabelled too, whether or not they are on show at the moment.
    for (engine::Label* label : world.ui().waitingLbls)
        EXPECT_EQ(label->text(), world.gs()._localData.playing.WAITING);
}

// The screen is hidden by shrinking its node to zero, so the scale is what tells whether it is
// shown. Opening "PlayUI" again also has to put the state back to Play.
TEST(TableScreen, OtherScreensHideTheTable) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    EXPECT_EQ(world.ui().node()->localScale(), engine::Vec3::one());
    GS::OpenScreenUI("Dashboard");
    EXPECT_EQ(world.ui().node()->localScale(), engine::Vec3::zero());
    GS::OpenScreenUI("PlayUI");
    EXPECT_EQ(world.ui().node()->localScale(), engine::Vec3::one());
    EXPECT_EQ(world.gs().currentState, UIState::Play);
}

// The login's "new" flag lasts until the first entry to the table, which shows the popup and
// clears it. The second "GT" therefore finds nothing left to show.
TEST(TableScreen, WelcomePopupOnceForANewPlayer) {
    TableWorld world;
    world.serverSends("GAME_LOGIN", Json{{"_id", TableWorld::kMe}, {"userName", "Me"}, {"new", true}},
                      Json{{"token", "t"}});
    int shown = 0;
    world.ui().hooks.showWelcomePopup = [&](engine::Node* parent) {
        EXPECT_EQ(parent, world.ui().node());
        ++shown;
    };
    ASSERT_TRUE(world.gs().isNew);
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(world.gs().isNew);
}

// A seated player gives up the seat with "leaveTable"; someone without one, such as seat index 9
// at a four-seat table, sends "leaveRoom" instead. Both go out with an empty payload.
TEST(TableScreen, LeavingThroughTheConfirmation) {
    struct Case {
        int mine;  // 9: the local player has no seat
        const char* request;
    };
    for (Case c : {Case{0, "leaveTable"}, Case{9, "leaveRoom"}}) {
        TableWorld world;
        world.serverSends("GT", TableWorld::table(4, world.seats(4, c.mine)));
        // Drops whatever entering the table sent, so that the count below covers the confirmation
        // only.
        world.clearRequests();
        ASSERT_TRUE(world.click("PlayUI/Buttons/backBtn"));
        world.frame();
        ASSERT_TRUE(world.click(world.find("YESBtn")));
        ASSERT_EQ(world.requestsNamed(c.request).size(), 1u) << c.request;
        EXPECT_EQ(world.lastPayload(c.request), Json::object());
    }
}

// In the middle of a game the back button only asks; "NO" keeps the game going, "YES" leaves.
TEST(TableScreen, MidGameTheBackButtonAsksBeforeLeaving) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, dealtSeats(world, 4),
                                              Json{{"tst", "RoundStarted"}, {"tos", 1}, {"userTurnTimer", 30}, {"pv", 400}}));
    world.clearRequests();
    // Counts both kinds together, so a leave sent by the wrong route is noticed as well.
    auto leaveRequests = [&] {
        return world.requestsNamed("leaveTable").size() + world.requestsNamed("leaveRoom").size();
    };
    AlertUI* alert = AlertUI::Inst;
    ASSERT_TRUE(world.click("PlayUI/Buttons/backBtn"));
    // Gives the alert time to open before its buttons are used; the wait after "NO" does the same
    // for closing.
    world.advance(0.3);
    ASSERT_TRUE(alert->exitAlert->activeInHierarchy());
    EXPECT_EQ(alert->ExitTxt->text(), world.gs()._localData.Alert.AreyousureLeave);
    EXPECT_EQ(leaveRequests(), 0u);

    ASSERT_TRUE(world.click("AlertUI/BG/exitAlert/NOBtn"));
    world.advance(0.35);
    EXPECT_FALSE(ui::shown(alert->node()));
    EXPECT_EQ(leaveRequests(), 0u);
    EXPECT_EQ(world.gs().currentState, UIState::Play);
    EXPECT_EQ(world.ui().UserCards.size(), 13u);
    // The alert is the one for exiting, so declining it must not close the app either.
    EXPECT_FALSE(world.engine().quitRequested());

    ASSERT_TRUE(world.click("PlayUI/Buttons/backBtn"));
    world.advance(0.3);
    ASSERT_TRUE(world.click("AlertUI/BG/exitAlert/YESBtn"));
    EXPECT_EQ(world.requestsNamed("leaveTable").size(), 1u);
    EXPECT_EQ(leaveRequests(), 1u);
    // "YES" only puts the request on its way. The server's answer, carrying the player's own id,
    // is then sent by hand before the dashboard is expected.
    world.serverSends("leaveTable", Json{{"uid", TableWorld::kMe}, {"chips", 4600}});
    EXPECT_EQ(world.gs().currentState, UIState::Dashboard);
    EXPECT_FALSE(ui::shown(alert->node()));
}

// The click itself is still expected to land during the countdown; the lock shows in that no
// confirmation opens and no request goes out. The next turn message, here for seat 1, releases it.
TEST(TableScreen, BackButtonIsLockedDuringTheCountdownOnly) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    world.serverSends("RTS", Json{{"rts", 2}});
    world.clearRequests();
    EXPECT_FALSE(world.ui().backClickable());
    int alerts = 0;
    ASSERT_TRUE(world.click("PlayUI/Buttons/backBtn"));
    world.frame();
    engine::Node* yes = world.find("YESBtn");
    // Tests for the button's existence first, since it may not be found at all, and counts only
    // one that is visible and takes the click.
    alerts += yes && yes->activeInHierarchy() && world.click(yes) ? 1 : 0;
    EXPECT_EQ(alerts, 0);
    EXPECT_TRUE(world.requestsNamed("leaveTable").empty());
    world.serverSends("UTS", Json{{"nt", 1}, {"turnTime", 30}});
    EXPECT_TRUE(world.ui().backClickable());
}

TEST(TableScreen, ProfileInviteAndRequestCardEntryPoints) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    PlayUI& ui = world.ui();
    std::vector<std::string> calls;
    // The local flag must be true only for the player's own id, which is how "me" and "p2" come
    // out differently below.
    ui.hooks.openProfile = [&](engine::Node* parent, const Json& data, bool local) {
        EXPECT_EQ(parent, ui.node());
        calls.push_back("profile " + data.value("_id", std::string()) + (local ? " local" : " other"));
    };
    // Stands in for the invite screen: opening it sets the flag, so the second buddy list finds it
    // open and must not open another.
    bool inviteOpen = false;
    ui.hooks.isInviteScreenOpen = [&] { return inviteOpen; };
    ui.hooks.openInviteFriends = [&](engine::Node*, const Json&) {
        calls.push_back("invite");
        inviteOpen = true;
    };
    // Three messages share this hook and differ in the number: 0 for "addBuddyReq", 1 for
    // "inviteWatchingModeUser" and 2 for "playingReqForWatchUser".
    ui.hooks.addBuddyRequest = [&](engine::Node* parent, const Json&, int kind) {
        calls.push_back("request " + std::to_string(kind) + (parent == ui.node() ? " table" : " elsewhere"));
    };
    world.serverSends("userProfile", Json{{"_id", TableWorld::kMe}});
    world.serverSends("userProfile", Json{{"_id", "p2"}});
    world.serverSends("buddyListForWatch", Json{{"buddies", Json::array()}});
    world.serverSends("buddyListForWatch", Json{{"buddies", Json::array()}});  // already open
    world.serverSends("addBuddyReq", Json::object());
    world.serverSends("inviteWatchingModeUser", Json::object());
    world.serverSends("playingReqForWatchUser", Json::object());
    GS::OpenScreenUI("Dashboard");
    world.gs().currentState = UIState::Dashboard;           // as the dashboard sets it when it opens
    world.serverSends("userProfile", Json{{"_id", "p3"}});  // not over the table any more
    // Eight messages make six calls, in the order sent: the repeated buddy list and the profile
    // arriving after the dashboard opened leave no entry.
    const std::vector<std::string> expected{"profile me local", "profile p2 other", "invite",
                                            "request 0 table",  "request 1 table",  "request 2 table"};
    EXPECT_EQ(calls, expected);
}

}  // namespace
