// The table's connection mark follows the link: the socket, the heartbeat, the phone's network.
#include <gtest/gtest.h>

#include <algorithm>

#include "TableWorld.h"
#include "core/Style.h"
#include "engine/Engine.h"
#include "engine/scene/Image.h"
#include "engine/scene/ScreenEdges.h"
#include "table/ConnectionMark.h"

namespace {

ConnectionMark* mark(TableWorld& world) {
    engine::Node* n = world.find("PlayUI/Buttons/connectionMark");
    return n ? n->getComponent<ConnectionMark>() : nullptr;
}

// Runs on, the server answering every heartbeat that goes out meanwhile.
void advanceAnswering(TableWorld& world, double seconds) {
    size_t answered = world.socket().emittedNamed("hb").size();
    for (double t = 0; t < seconds; t += 0.05) {
        world.advance(0.05);
        for (const size_t sent = world.socket().emittedNamed("hb").size(); answered < sent; ++answered)
            world.socket().push("hb", Json::object());
    }
}

// Runs on to the next heartbeat, answers it or not, and waits out the three seconds it is given.
void nextBeat(TableWorld& world, bool answered) {
    const size_t sent = world.socket().emittedNamed("hb").size();
    for (int i = 0; i < 400 && world.socket().emittedNamed("hb").size() == sent; ++i) world.advance(0.01);
    ASSERT_GT(world.socket().emittedNamed("hb").size(), sent) << "no heartbeat went out";
    if (answered) world.socket().push("hb", Json::object());
    world.advance(3.05);
}

struct Rect {
    float left, right, bottom, top;
};

Rect rectOf(const engine::Node* n) {
    Rect r{1e9f, -1e9f, 1e9f, -1e9f};
    for (engine::Vec3 c : n->worldCorners()) {
        r.left = std::min(r.left, c.x), r.right = std::max(r.right, c.x);
        r.bottom = std::min(r.bottom, c.y), r.top = std::max(r.top, c.y);
    }
    return r;
}

}  // namespace

TEST(ConnectionMark, FollowsTheHeartbeatTheSocketAndThePhonesNetwork) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    ConnectionMark* m = mark(world);
    ASSERT_NE(m, nullptr);
    nextBeat(world, true);
    EXPECT_EQ(m->state(), LinkState::Connected);
    EXPECT_EQ(m->litBars(), 3);
    EXPECT_EQ(m->bars[2]->tint(), style::color(style::kSuccess));

    // An open socket whose heartbeats go unanswered, then answered again.
    nextBeat(world, false);
    EXPECT_EQ(m->state(), LinkState::Reconnecting);
    EXPECT_EQ(m->bars[1]->tint(), style::color(style::kTurn));
    EXPECT_EQ(m->bars[2]->tint(), style::color(style::kTextMuted));
    nextBeat(world, true);
    EXPECT_EQ(m->state(), LinkState::Connected);

    // The link drops: reconnecting from that frame until the login answer signs the player in.
    world.drop();
    EXPECT_EQ(m->state(), LinkState::Reconnecting);
    world.advance(1.05);
    world.accept();
    // Long enough for the beats on the new socket to be answered: only the sign-in is missing.
    advanceAnswering(world, 7.0);
    ASSERT_FALSE(world.requestsNamed("GAME_LOGIN").empty());
    EXPECT_EQ(world.link().pingMissCounter, 0);
    EXPECT_EQ(m->state(), LinkState::Reconnecting);  // open again, not yet signed in on it
    world.serverSends("GAME_LOGIN", Json{{"_id", TableWorld::kMe}, {"userName", "Me"}, {"chips", 5000}},
                      Json{{"token", "tok"}});
    EXPECT_EQ(m->state(), LinkState::Connected);
    advanceAnswering(world, 4.0);
    EXPECT_EQ(m->state(), LinkState::Connected);

    // The phone loses its network: down, whatever the socket says, until it is back.
    world.setNetworkReported(false);
    world.frame();
    EXPECT_EQ(m->state(), LinkState::Down);
    EXPECT_EQ(m->litBars(), 1);
    EXPECT_EQ(m->bars[0]->tint(), style::color(style::kDanger));
    world.setNetworkReported(true);
    world.frame();
    EXPECT_EQ(m->state(), LinkState::Connected);
}

// On every phone shape the mark stays inside the safe margin and off the corner controls, with a
// grid step between them.
TEST(ConnectionMark, SitsInsideTheSafeMarginAndClearOfTheCornerControls) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(5, world.seats(5), Json{{"privateTableCode", "Q7"}, {"_ip", 1}}));
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2340, 1080}, std::pair{1600, 720}, std::pair{960, 540}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        world.engine().view().windowSize = {float(w), float(h)};
        world.frame();
        const engine::Vec2 canvas = engine::visibleCanvas(world.engine().view());
        const Rect r = rectOf(mark(world)->node());
        EXPECT_GE(r.left, -canvas.x / 2 + style::kSafeMargin);
        EXPECT_LE(r.right, canvas.x / 2 - style::kSafeMargin);
        EXPECT_LE(r.top, canvas.y / 2);
        for (const char* name : {"backBtn", "settingBtn", "scoreBtn", "chatBtn", "inviteBtn", "privateTableTxt"}) {
            const Rect b = rectOf(world.find(std::string("PlayUI/Buttons/") + name));
            const bool apart = r.right + style::kSpace2 <= b.left || b.right + style::kSpace2 <= r.left ||
                               r.top + style::kSpace2 <= b.bottom || b.top + style::kSpace2 <= r.bottom;
            EXPECT_TRUE(apart) << name;
        }
    }
}
