// A throw whose answer never comes (the connection went after the request): the table must give
// the touches back once the table arrives again or another screen opens; until this was fixed a
// bot stayed deaf to every touch after a server restart.
#include <gtest/gtest.h>

#include "core/GS.h"
#include "engine/Engine.h"
#include "support/ClientWorld.h"
#include "table/PlayUI.h"

namespace {

Json tableWithMe() {
    Json pi = Json::array();
    pi.push_back(Json{{"_id", "u-1"}, {"si", 0}, {"name", "me"}, {"chips", 5000}});
    pi.push_back(Json{{"_id", "r-1"}, {"si", 1}, {"name", "Neha"}, {"chips", 100000}, {"isRobot", true}});
    return Json{{"_id", "tb-1"}, {"tblBootedAmount", 100}, {"ms", 4}, {"pi", pi}};
}

struct Seated : ClientWorld {
    Seated() {
        serverSends("GAME_LOGIN", Json{{"_id", "u-1"}, {"chips", 5000}}, Json{{"token", "t"}});
        serverSends("GT", tableWithMe());
        advance(0.5);
        PlayUI::Inst->UserPickThrowCard("k-2");
    }
    bool touchesOn() { return engine().input().enabled(); }
};

TEST(PendingThrow, TheRejoinedTableTakesTouchesAgain) {
    Seated w;
    ASSERT_FALSE(w.touchesOn()) << "a throw waits for its answer with the table deaf";
    w.drop();
    w.serverSends("GT", tableWithMe());
    EXPECT_TRUE(w.touchesOn());
    EXPECT_FALSE(PlayUI::Inst->throwPending());
}

TEST(PendingThrow, TheLobbyTakesTouchesAgain) {
    Seated w;
    ASSERT_FALSE(w.touchesOn());
    GS::OpenScreenUI("Dashboard");
    w.frame();
    EXPECT_TRUE(w.touchesOn());
}

TEST(PendingThrow, TheAnswerItselfStillEndsTheWait) {
    Seated w;
    w.serverSends("throwCard", Json{{"si", 0}, {"card", "k-2"}});
    EXPECT_TRUE(w.touchesOn());
}

TEST(PendingThrow, OnlyTheThrowsOwnErrorGivesTheTurnBack) {
    Seated w;
    PlayUI::Inst->isMyTurn = false;
    w.serverRefuses("levelBonus", "Not yet");  // answers another request: the throw may still count
    EXPECT_FALSE(w.touchesOn());
    EXPECT_TRUE(PlayUI::Inst->throwPending());
    EXPECT_FALSE(PlayUI::Inst->isMyTurn);
    w.serverRefuses("throwCard", "Not your turn");
    EXPECT_TRUE(w.touchesOn());
    EXPECT_FALSE(PlayUI::Inst->throwPending());
    EXPECT_TRUE(PlayUI::Inst->isMyTurn);
}

}  // namespace
