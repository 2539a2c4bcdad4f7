// The fallback's plain HTTP client: a worker that only stores the answer, aborted on destruction.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "NodePeer.h"
#include "net/PlainHttpGet.h"

namespace {

using namespace std::chrono_literals;

// Polls up to 1000 times with 10 ms pauses, so it gives up after roughly ten seconds.
std::optional<net::PlainHttpGet::Result> waitResult(net::PlainHttpGet& get) {
    for (int i = 0; i < 1000; ++i) {
        if (auto r = get.poll()) return r;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

TEST(PlainHttpGet, StoresTheBodyOnlyForStatus200AndAbortsOnDestruction) {
    if (NodePeer::nodeProgram().empty() || !NodePeer::packagesInstalled()) GTEST_SKIP() << "no node peer";
    NodePeer peer({});
    ASSERT_TRUE(peer.started());
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/config";
    // The three answers serve the three requests to /config in turn, so the order of the blocks
    // below matters.
    peer.send({{"cmd", "answers"},
               {"path", "/config"},
               {"list", Json::array({{{"status", 200}, {"body", R"({"host":"h"})"}},
                                     {{"status", 404}, {"body", "not here"}},
                                     {{"hang", true}}})}});
    // Waiting for the confirmation keeps the first request from overtaking the command.
    ASSERT_TRUE(peer.waitForEvent("answersSet", 5s));
    {
        net::PlainHttpGet get(url);
        auto r = waitResult(get);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, R"({"host":"h"})");
    }
    {
        net::PlainHttpGet get(url);
        auto r = waitResult(get);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
        // The server did send "not here", but a status other than 200 leaves the body empty and
        // fills the error.
        EXPECT_TRUE(r->body.empty());
        EXPECT_FALSE(r->error.empty());
    }
    auto before = std::chrono::steady_clock::now();
    {
        net::PlainHttpGet get(url, {}, 60);
        // The two earlier requests were reported too and nobody has taken those reports, so it
        // needs the third wait to reach the hanging one.
        ASSERT_TRUE(peer.waitForEvent("http", 5s));
        ASSERT_TRUE(peer.waitForEvent("http", 5s));
        ASSERT_TRUE(peer.waitForEvent("http", 5s));  // the hanging request has arrived
        EXPECT_FALSE(get.poll());
    }
    // The clock covers the destructor at the end of the block. The server never answers this
    // request, so finishing in time shows that destruction does not wait for an answer.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    {
        // Expects nothing to listen on port 1: a failed connection must also end in a result, with
        // an error and no body.
        net::PlainHttpGet get("http://127.0.0.1:1/config");
        auto r = waitResult(get);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->body.empty());
        EXPECT_FALSE(r->error.empty());
    }
}

}  // namespace
