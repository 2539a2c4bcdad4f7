// Engine.IO and Socket.IO packet text.
#include <gtest/gtest.h>

#include "net/socketio/Packets.h"

namespace {

using namespace net::sio;

// Only the first digit belongs to Engine.IO. In 42["a"] the 4 means message, and the 2 stays in
// the payload for the Socket.IO parser. Types run from 0 to 6, so 7 is refused.
TEST(Packets, EngineIoTypes) {
    EXPECT_FALSE(parseEio(""));
    EXPECT_FALSE(parseEio("x"));
    EXPECT_FALSE(parseEio("7"));
    auto p = parseEio("42[\"a\"]");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type, EioType::Message);
    EXPECT_EQ(p->payload, "2[\"a\"]");
    EXPECT_EQ(parseEio("2")->type, EioType::Ping);
}

TEST(Packets, OpenPacket) {
    auto open =
        parseOpen(R"({"sid":"abc","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000})");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->sid, "abc");
    EXPECT_EQ(open->pingIntervalMs, 300);
    EXPECT_EQ(open->pingTimeoutMs, 200);
    EXPECT_EQ(open->maxPayload, 1000);
    // The session id must be a non-empty string, and the times must be numbers that are not
    // negative.
    for (const char* bad : {"", "{}", R"({"sid":1})", R"({"sid":""})", R"({"sid":"a","pingInterval":"x"})",
                            R"({"sid":"a","pingTimeout":-1})", "[1]"})
        EXPECT_FALSE(parseOpen(bad)) << bad;
}

// After the type digit come an optional namespace ended by a comma, an optional ack number and
// optional JSON. So 212["e",1] is an event with ack 12, and 2/admin,["e"] is an event in /admin.
TEST(Packets, SocketIoPackets) {
    struct Case {
        const char* text;
        SioType type;
        const char* nsp;
        int64_t ack;  // -1: none
        const char* data;
    } cases[] = {
        {"0", SioType::Connect, "/", -1, nullptr},
        {R"(0{"sid":"x"})", SioType::Connect, "/", -1, R"({"sid":"x"})"},
        {R"(2["res",{"a":1}])", SioType::Event, "/", -1, R"(["res",{"a":1}])"},
        {R"(2/admin,["e"])", SioType::Event, "/admin", -1, R"(["e"])"},
        {R"(212["e",1])", SioType::Event, "/", 12, R"(["e",1])"},
        {R"(4{"message":"no"})", SioType::ConnectError, "/", -1, R"({"message":"no"})"},
        {"1", SioType::Disconnect, "/", -1, nullptr},
    };
    for (const auto& c : cases) {
        auto p = parseSio(c.text);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->type, c.type) << c.text;
        EXPECT_EQ(p->nsp, c.nsp) << c.text;
        EXPECT_EQ(p->ackId.value_or(-1), c.ack) << c.text;
        if (c.data) {
            ASSERT_TRUE(p->data) << c.text;
            EXPECT_EQ(*p->data, Json::parse(c.data)) << c.text;
        } else {
            EXPECT_FALSE(p->data) << c.text;
        }
    }
    // Refused are unknown types, cut JSON, binary events (type 5) and an ack number too long for
    // 64 bits.
    for (const char* bad : {"", "9", "2[bad", "51-[\"e\",{}]", "2{\"a\":", "299999999999999999999999[1]"})
        EXPECT_FALSE(parseSio(bad)) << bad;
}

TEST(Packets, EventsNeedANameFirst) {
    // Only the first argument after the name is kept; "extra" is dropped.
    auto ev = eventOf(*parseSio(R"(2["res",{"data":1},"extra"])"));
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->name, "res");
    EXPECT_EQ(ev->argument, Json::parse(R"({"data":1})"));
    // An event without arguments is valid and has null as its argument.
    auto bare = eventOf(*parseSio(R"(2["hb"])"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->argument.is_null());
    // Each of these parses as a packet, which is why the result is dereferenced unchecked; the
    // refusal comes from eventOf.
    for (const char* bad : {R"(2[])", R"(2[1,2])", R"(2{"a":1})", "2"})
        EXPECT_FALSE(eventOf(*parseSio(bad))) << bad;
    // The prefix is the Engine.IO message digit 4 and the event digit 2. The expected text also
    // needs keys in the order they were added, since sorting would put "did" before "en".
    EXPECT_EQ(encodeEvent("req", Json{{"en", "X"}, {"did", "d"}}), R"(42["req",{"en":"X","did":"d"}])");
}

}  // namespace
