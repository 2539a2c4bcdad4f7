// Where the lobby meets the table: the welcome popup at a new player's first table, the local
// seat's chips refreshed by the dashboard, the camera and the permission check on the way.
#include <gtest/gtest.h>

#include "LobbyWorld.h"
#include "core/AlertUI.h"
#include "lobby/WelcomePopup.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

namespace {

// Builds a table record whose seat 1 is the signed-in player: its id "u1" is the one loginData
// uses. The other seats are robots with 100000 chips, so tableWith(3) gives p0, u1 and p2. At
// least two seats are needed for the local player to be present.
Json tableWith(int seats) {
    Json pi = Json::array();
    for (int si = 0; si < seats; ++si) {
        const bool mine = si == 1;
        const std::string number = std::to_string(si);
        pi.push_back(Json{{"_id", mine ? std::string("u1") : std::string("p").append(number)},
                          {"si", si},
                          {"name", mine ? std::string("asha") : std::string("Robot").append(number)},
                          {"pp", "3"},
                          {"chips", mine ? 2000 : 100000},
                          {"isRobot", !mine},
                          {"s", ""}});
    }
    return Json{{"_id", "table-1"}, {"tblBootedAmount", 100}, {"ms", 4}, {"privateTableCode", ""}, {"_ip", 0},
                {"pi", pi}};
}

TEST(LobbyAndTable, ANewPlayerIsWelcomedOnceAtTheFirstTable) {
    LobbyWorld world;
    Json login = LobbyWorld::loginData("meera");
    // Ends up in gs().isNew, which decides whether the first table brings the greeting.
    login["new"] = true;
    world.signIn(login);
    EXPECT_EQ(WelcomePopup::Inst, nullptr);

    world.serverSends("GT", tableWith(2));
    EXPECT_EQ(world.gs().currentState, UIState::Play);
    ASSERT_NE(WelcomePopup::Inst, nullptr);
    EXPECT_EQ(WelcomePopup::Inst->node()->parent(), PlayUI::Inst->node());
    EXPECT_EQ(WelcomePopup::Inst->title->text(), "Welcome meera");
    // Showing the popup uses the flag up, which is why the second table below greets nobody.
    EXPECT_FALSE(world.gs().isNew);

    ASSERT_TRUE(world.click("WelcomePopup/popUp/closeBtn"));
    // The popup outlives the click while it closes, so time has to pass before Inst is null.
    world.advance(0.6);
    EXPECT_EQ(WelcomePopup::Inst, nullptr);
    world.serverSends("GT", tableWith(3));
    EXPECT_EQ(WelcomePopup::Inst, nullptr);
}

TEST(LobbyAndTable, APlayerWhoIsNotNewIsNotWelcomed) {
    LobbyWorld world;
    world.signIn();
    world.serverSends("GT", tableWith(2));
    EXPECT_EQ(WelcomePopup::Inst, nullptr);
}

TEST(LobbyAndTable, ChipUpdatesReachTheLocalSeat) {
    LobbyWorld world;
    world.signIn();
    world.serverSends("GT", tableWith(3));
    // Seat 1 is the local player's in tableWith.
    SPlayer* mine = PlayUI::Inst->seatBySi(1);
    ASSERT_NE(mine, nullptr);
    // The message names no seat, so it applies to the local player. Both the seat and the hidden
    // dashboard must show the new amount, 1500 as "1.5K".
    world.serverSends("UC", {{"chips", 1500}});
    EXPECT_EQ(mine->_player.chips, 1500);
    EXPECT_EQ(mine->playerChipTxt->text(), "1.5K");
    EXPECT_EQ(world.text("Dashboard/_userChip"), "1.5K");
    // Other seats keep their own balance.
    EXPECT_EQ(PlayUI::Inst->seatBySi(0)->_player.chips, 100000);
}

TEST(LobbyAndTable, TheTableStopsTheCameraAndChecksThePermissions) {
    LobbyWorld world(false);
    // The devices have to be there before sign-in, because the dashboard already holds a camera
    // texture right after it.
    world.cameras().setDevices({{"Back", false}, {"Front", true}});
    world.signIn();
    ASSERT_NE(world.dashboard().webcamTexture, nullptr);
    // Closes whatever alert sign-in may have raised, so the one found at the end must come from
    // the table's own check.
    AlertUI::Inst->CloseAlert();
    world.serverSends("GT", tableWith(2));
    EXPECT_EQ(world.dashboard().webcamTexture, nullptr);
    EXPECT_FALSE(world.dashboard().isShown());
    EXPECT_TRUE(AlertUI::Inst->permissionAlert->activeSelf());
}

}  // namespace
