// Envelopes, the router's rejoin gate and error alert, and dropping of unusable events.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "net/Cipher.h"
#include "net/JsonText.h"

namespace {

using RouterTest = NetFixture;

// Each row ends in exactly one outcome: the handler runs, or the alert hook gets one text. The
// text is the envelope's "message", or "Nil" when there is none, so a missing status and an error
// without a message look the same to the player.
TEST_F(RouterTest, ErrorEnvelopesShowTheServerMessageAndStop) {
    int ucCalls = 0;
    gs->registerHandler("UC", [&](const Json&) { ++ucCalls; });
    struct Case {
        const char* envelope;
        bool reachesHandler;
        const char* alert;
    } cases[] = {
        {R"({"en":"UC","data":{"chips":1}})", false, "Nil"},  // no status is an error
        {R"({"en":"UC","status":"error","message":"Not enough chips","data":{}})", false, "Not enough chips"},
        {R"({"en":"UC","status":"error","data":{}})", false, "Nil"},
        {R"({"en":"UC","status":"Error","data":{"chips":2}})", true, nullptr},  // only exactly "error"
        {R"({"en":"UC","status":"success","data":{"chips":500}})", true, nullptr},
        {R"({"en":"UC","status":"","data":{}})", true, nullptr},
    };
    for (const auto& c : cases) {
        // One router and one handler serve the whole table, so both records start afresh for each
        // row. Otherwise the "Nil" of the first row would make the second row count two alerts.
        ucCalls = 0;
        alerts.clear();
        deliverEnvelope(Json::parse(c.envelope));
        EXPECT_EQ(ucCalls, c.reachesHandler ? 1 : 0) << c.envelope;
        if (c.alert) {
            // An assertion that stops the test, because the next line reads alerts[0] and would
            // index an empty vector.
            ASSERT_EQ(alerts.size(), 1u) << c.envelope;
            EXPECT_EQ(alerts[0], c.alert);
        } else {
            EXPECT_TRUE(alerts.empty()) << c.envelope;
        }
    }
}

// Three events go out with a success status, so it is the name alone that decides. "uc" differs in
// case and "Unknown" has no handler; neither may reach the "UC" handler.
TEST_F(RouterTest, HandlerGetsTheEnvelopeAndNamesAreCaseSensitive) {
    std::vector<Json> seen;
    gs->registerHandler("UC", [&](const Json& envelope) { seen.push_back(envelope); });
    deliverEnvelope({{"en", "UC"}, {"status", "success"}, {"data", {{"chips", 500}}}});
    deliverEnvelope({{"en", "uc"}, {"status", "success"}, {"data", {{"chips", 1}}}});
    deliverEnvelope({{"en", "Unknown"}, {"status", "success"}, {"data", Json::object()}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(GS::checkINTParseAndGetValue(seen[0]["data"], "chips", 0), 500);
}

TEST_F(RouterTest, SeveralHandlersRunInOrderAndCanBeRemoved) {
    std::string order;
    // The returned id is what unregisterHandler() needs later. The second handler's id is dropped
    // because that handler stays to the end.
    auto first = gs->registerHandler("GT", [&](const Json&) { order += "a"; });
    gs->registerHandler("GT", [&](const Json&) { order += "b"; });
    deliverEnvelope({{"en", "GT"}, {"status", "success"}, {"data", Json::object()}});
    gs->unregisterHandler(first);
    deliverEnvelope({{"en", "GT"}, {"status", "success"}, {"data", Json::object()}});
    // The first event appends "ab" in registration order, the second just "b" once the first
    // handler is gone.
    EXPECT_EQ(order, "abb");
}

TEST_F(RouterTest, HandlersChangedDuringAnEventTakeEffectFromTheNextOne) {
    // The first handler removes itself and the second, and adds a third: the event still runs
    // the list it started with (the running handler's captures stay alive), the next the new one.
    std::string order;
    // The ids are declared before the handlers because the first handler captures them by
    // reference. "second" gets its value after that handler is registered but before an event runs
    // it.
    GS::HandlerId first = 0, second = 0;
    auto payload = std::make_shared<std::string>("a");  // a capture that must outlive its removal
    first = gs->registerHandler("GT", [&, payload](const Json&) {
        gs->unregisterHandler(first);
        gs->unregisterHandler(second);
        // The new handler refers to the test's own "order", not to anything in the closure that
        // registers it, so it stays usable after that closure is destroyed.
        gs->registerHandler("GT", [&](const Json&) { order += "c"; });
        // Reads a capture after the handler has removed itself. If removal destroyed the running
        // closure, the string would be gone here.
        order += *payload;
    });
    second = gs->registerHandler("GT", [&](const Json&) { order += "b"; });
    // Gives up the test's own share of the string, leaving it to the handler's capture. A share
    // kept here would hide a closure destroyed too early.
    payload.reset();
    const Json gt = {{"en", "GT"}, {"status", "success"}, {"data", Json::object()}};
    deliverEnvelope(gt);
    deliverEnvelope(gt);
    // The first event still runs the removed second handler and gives "ab"; the newly added one
    // joins with the second event and gives "c".
    EXPECT_EQ(order, "abc");
}

TEST_F(RouterTest, RejoinGateKeepsTheLoaderUntilRJT) {
    int gtCalls = 0;
    gs->registerHandler("GT", [&](const Json&) { ++gtCalls; });
    gs->isRejoin = true;
    deliverEnvelope({{"en", "UC"}, {"status", "error"}, {"message", "oops"}});
    // A waiting rejoin holds back the loader but not the alert: the error text is shown at once
    // while the hide count stays at 0.
    EXPECT_EQ(alerts, std::vector<std::string>{"oops"});
    EXPECT_EQ(loaderHides, 0);
    deliverEnvelope({{"en", "GT"}, {"status", "success"}, {"data", Json::object()}});
    EXPECT_EQ(loaderHides, 0);
    EXPECT_EQ(gtCalls, 1);
    EXPECT_TRUE(gs->isRejoin);
    deliverEnvelope({{"en", "RJT"}, {"status", "success"}, {"data", Json::object()}});
    EXPECT_EQ(loaderHides, 1);
    EXPECT_FALSE(gs->isRejoin);
    // With no rejoin waiting every event hides the loader, error envelopes included.
    deliverEnvelope({{"en", "X"}, {"status", "error"}});
    deliverEnvelope({{"en", "GT"}, {"status", "success"}, {"data", Json::object()}});
    // One hide came with RJT, and the error and the GT event after it added one each.
    EXPECT_EQ(loaderHides, 3);
}

// The router keeps RJT for itself: even with a success status and a handler registered under that
// name, the handler is not called.
TEST_F(RouterTest, RJTReachesNoHandler) {
    int calls = 0;
    gs->registerHandler("RJT", [&](const Json&) { ++calls; });
    deliverEnvelope({{"en", "RJT"}, {"status", "success"}, {"data", Json::object()}});
    EXPECT_EQ(calls, 0);
}

TEST_F(RouterTest, UnusableEventsAreDroppedAndTheNextOneIsHandled) {
    int calls = 0;
    gs->registerHandler("UC", [&](const Json& e) {
        ++calls;
        // A handler that cannot use its payload throws; only this event is lost.
        if (e["data"].is_string()) throw std::runtime_error("payload is not an object");
    });
    // deliver() takes the whole message, whose "data" holds the envelope; deliverEnvelope() in the
    // tests above is handed the envelope alone.
    const Json good = {{"data", {{"en", "UC"}, {"status", "success"}, {"data", Json::object()}}}};
    const Json bad[] = {
        Json::array({1, 2}),
        Json("text"),
        Json::object(),
        Json{{"data", "not an envelope"}},
        Json{{"data", {{"en", "UC"}, {"status", "success"}}}},  // envelope without "data"
        Json{{"data", {{"en", "UC"}, {"status", "success"}, {"data", "str"}}}},
    };
    for (const auto& b : bad) {
        size_t before = logLines.size();
        calls = 0;
        deliver(b);
        deliver(good);
        // At least one, not exactly one: the handler counts before it looks at the payload, so a
        // bad event that gets as far as the handler and throws there adds a call of its own to
        // that of the good event.
        EXPECT_GE(calls, 1) << b.dump();
        EXPECT_GT(logLines.size(), before) << "no log line for " << b.dump();
    }
    EXPECT_TRUE(fake->isConnected());
}

TEST_F(RouterTest, RequestEnvelopeKeepsKeyOrderAndNestsThePayload) {
    gs->_tmpToken = "secret-token";
    gs->SocketHandler_OnSocketEmit("throwCard", {{"card", "k-14"}});
    auto sent = fake->emittedNamed("req");
    ASSERT_EQ(sent.size(), 1u);
    // Compares the serialized text, so a changed key order or an extra key fails as well as a
    // wrong value.
    EXPECT_EQ(net::compactText(sent[0].argument),
              R"({"en":"throwCard","did":"device-1","token":"secret-token","data":{"card":"k-14"}})");
}

TEST_F(RouterTest, EncryptedRoundTripAndFixedIv) {
    build(true);
    gs->_tmpToken = "tok";
    gs->SocketHandler_OnSocketEmit("GAME_LOGIN", {{"un", "A"}});
    gs->SocketHandler_OnSocketEmit("GAME_LOGIN", {{"un", "A"}});
    auto sent = fake->emittedNamed("req");
    ASSERT_EQ(sent.size(), 2u);
    // The outer object carries "data" and nothing else. Event name, device id and token travel
    // inside the cipher text.
    ASSERT_EQ(sent[0].argument.size(), 1u);
    ASSERT_TRUE(sent[0].argument["data"].is_string());
    EXPECT_EQ(sent[0].argument, sent[1].argument);  // same key and IV every time
    auto plain = net::parseJson(gs->AESDecrypt(sent[0].argument["data"].get<std::string>()));
    ASSERT_TRUE(plain);
    EXPECT_EQ((*plain)["en"], "GAME_LOGIN");
    EXPECT_EQ((*plain)["data"]["un"], "A");

    std::vector<Json> seen;
    gs->registerHandler("UC", [&](const Json& e) { seen.push_back(e); });
    // The chip count needs more than 32 bits, so a narrowing anywhere between deciphering and
    // checkLONGParseAndGetValue would change it.
    Json inner = {{"data", {{"en", "UC"}, {"status", "success"}, {"data", {{"chips", 123456789012LL}}}}}};
    deliver({{"data", gs->AESEncrypt(net::compactText(inner))}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(GS::checkLONGParseAndGetValue(seen[0]["data"], "chips", 0), 123456789012LL);
}

TEST_F(RouterTest, BadCipherTextDropsOnlyThatEvent) {
    build(true);
    int calls = 0;
    gs->registerHandler("UC", [&](const Json&) { ++calls; });
    Json inner = {{"data", {{"en", "UC"}, {"status", "success"}, {"data", Json::object()}}}};
    const Json good = {{"data", gs->AESEncrypt(net::compactText(inner))}};
    // A hundred nested arrays are well-formed JSON, so nothing but a depth limit can refuse this
    // text.
    std::string deep = std::string(100, '[') + std::string(100, ']');
    // The first six rows fail one stage later each: Base64, block size, deciphering, parsing,
    // nesting depth and the type of the result. The others lack a usable "data" string.
    const Json bad[] = {
        Json{{"data", "***not base64***"}},
        Json{{"data", "QUJDRA=="}},                               // Base64, but not a whole block
        Json{{"data", net::base64Encode(std::string(32, 'x'))}},  // blocks that do not decrypt
        Json{{"data", gs->AESEncrypt("{not json")}},              // deciphers to bad JSON
        Json{{"data", gs->AESEncrypt(deep)}},                     // nests too deep
        Json{{"data", gs->AESEncrypt("[1,2]")}},                  // not an object
        Json{{"data", ""}},
        Json{{"other", 1}},
        Json("str"),
    };
    for (const auto& b : bad) {
        calls = 0;
        size_t before = logLines.size();
        deliver(b);
        // Checked before the good event goes out, so that a call made by the bad one cannot be
        // mistaken for it.
        EXPECT_EQ(calls, 0) << b.dump();
        EXPECT_GT(logLines.size(), before) << b.dump();
        deliver(good);
        EXPECT_EQ(calls, 1) << "event after " << b.dump();
    }
}

TEST_F(RouterTest, OneBadCharacterDoesNotDropTheEvent) {
    build(true);
    std::vector<Json> seen;
    gs->registerHandler("chatHistory", [&](const Json& e) { seen.push_back(e); });
    // A lone surrogate escape and a stray byte, as a hostile player's chat line may carry them.
    std::string inner = R"({"data":{"en":"chatHistory","status":"success","data":{"list":["hi \ud800", "x)"
                        "\xFF"
                        R"(", "fine"]}}})";
    // The text is enciphered as written instead of being built as Json, so the lone surrogate and
    // the byte 0xFF reach the parser unchanged.
    deliver({{"data", gs->AESEncrypt(inner)}});
    ASSERT_EQ(seen.size(), 1u);
    const Json& list = seen[0]["data"]["list"];
    ASSERT_EQ(list.size(), 3u);
    // EF BF BD is U+FFFD, the Unicode replacement character, in UTF-8. Each unusable character
    // becomes one of these, and the text around it is kept.
    EXPECT_EQ(list[0], "hi \xEF\xBF\xBD");
    EXPECT_EQ(list[1], "x\xEF\xBF\xBD");
    EXPECT_EQ(list[2], "fine");
}

TEST_F(RouterTest, WrongKeyLengthSendsNothing) {
    build(true);
    // AES takes keys of 16, 24 or 32 bytes, so five cannot work. The request is then given up; it
    // must not go out in plain text instead.
    gs->EncKeyString = "short";
    gs->SocketHandler_OnSocketEmit("GAME_LOGIN", Json::object());
    EXPECT_TRUE(fake->emittedNamed("req").empty());
}

TEST_F(RouterTest, NoLogLineEverContainsTheToken) {
    for (bool encrypt : {false, true}) {
        build(encrypt);
        logLines.clear();
        const std::string token = "tok-7f3a9c-secret";
        gs->_tmpToken = token;
        // The token is planted at several depths, here in a nested object and below also inside an
        // array, so masking just the top level would not pass.
        gs->SocketHandler_OnSocketEmit("GAME_LOGIN", {{"token", token}, {"nested", {{"token", token}}}});
        Json login = {{"data",
                       {{"en", "GAME_LOGIN"},
                        {"status", "success"},
                        {"token", token},
                        {"data", {{"token", token}, {"list", Json::array({{{"token", token}}})}}}}}};
        if (encrypt) {
            deliver({{"data", gs->AESEncrypt(net::compactText(login))}});
        } else {
            deliver(login);
        }
        handler->DataSplit({{"host", "127.0.0.1"}, {"token", token}});
        ASSERT_FALSE(logLines.empty());
        // These flags keep the loop from passing for nothing: if sending or receiving logged no
        // line at all, no line could contain the token either.
        bool sawSend = false, sawReceived = false;
        for (const auto& line : logLines) {
            EXPECT_EQ(line.find(token), std::string::npos) << line;
            sawSend |= line.find("[SocketIO] SEND : ") != std::string::npos;
            sawReceived |= line.find("Received: ") != std::string::npos;
        }
        EXPECT_TRUE(sawSend);
        EXPECT_TRUE(sawReceived);
    }
}

}  // namespace
