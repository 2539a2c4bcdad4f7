// Events a hostile or broken server could send, pushed through the whole client: each is logged
// and dropped, the signed-in state and the table survive, and the next good event is handled.
#include <gtest/gtest.h>

#include <string>

#include "app/EventPrinter.h"
#include "core/GS.h"
#include "support/ClientWorld.h"
#include "table/PlayUI.h"

namespace {

struct SignedIn : ClientWorld {
    SignedIn() {
        serverSends("GAME_LOGIN", Json{{"_id", "u-1"}, {"userName", "me"}, {"chips", 5000}}, Json{{"token", "t-1"}});
    }
};

TEST(HostileEvents, ALoginAnswerWithoutItsRecordChangesNothing) {
    for (const Json& data : {Json::array({"not", "an", "object"}), Json("garbage"), Json(42), Json(nullptr)}) {
        SignedIn w;
        w.serverSends("GAME_LOGIN", data, Json{{"token", "forged"}});
        EXPECT_EQ(w.gs()._myDetail._id, "u-1") << data.dump();
        EXPECT_EQ(w.gs()._tmpToken, "t-1") << data.dump();
        EXPECT_EQ(w.gs()._myDetail.chips, 5000) << data.dump();
        EXPECT_TRUE(w.logContains("GAME_LOGIN dropped")) << data.dump();
    }
}

TEST(HostileEvents, BrokenTableEventsAreDroppedAndPlayGoesOn) {
    SignedIn w;
    Json pi = Json::array({Json{{"_id", "u-1"}, {"si", 0}, {"name", "me"}, {"chips", 5000}},
                           Json{{"_id", "r-1"}, {"si", 1}, {"name", "Neha"}, {"chips", 1000}}});
    w.serverSends("GT", Json{{"_id", "tb-1"}, {"tblBootedAmount", 100}, {"ms", 4}, {"pi", pi}});
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    // Not objects, unknown seats, wrong types, undecodable envelopes.
    w.serverSends("UTS", Json("garbage"));
    w.serverSends("UTS", Json{{"nt", 99}, {"turnTime", "soon"}});
    w.serverSends("throwCard", Json{{"si", -7}, {"card", Json::array({1, 2})}});
    w.serverSends("setCards", Json{{"si", 0}, {"cards", "k-2"}});
    w.serverSends("SDC", Json{{"s", Json::object({{"si", 0}})}});
    w.serverSends("handWon", Json{{"si", 4096}, {"cards", Json::array({Json::object()})}});
    w.pushRaw(Json{{"data", deep}});
    w.pushRaw(Json("res as a string"));
    w.frame();
    ASSERT_NE(PlayUI::Inst, nullptr);
    EXPECT_EQ(w.gs().currentState, UIState::Play);
    EXPECT_EQ(w.gs()._myDetail._id, "u-1");
    // The next good turn is the player's and unlocks the hand as usual.
    w.serverSends("UTS", Json{{"nt", 0}, {"turnTime", 30}});
    EXPECT_TRUE(PlayUI::Inst->isMyTurn);
}

TEST(HostileEvents, AHugeMessageStaysOneShortLine) {
    ClientWorld w;
    std::vector<std::string> lines;
    EventPrinter printer(w.client(), [&](const std::string& l) { lines.push_back(l); });
    w.serverRefuses("throwCard", std::string(300000, 'x'));
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.front().size(), 300u);
    EXPECT_NE(lines.front().find("(299800 more)"), std::string::npos) << lines.front();
}

}  // namespace
