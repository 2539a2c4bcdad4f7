// Analytics: the queue under the data folder, the batches to the service, and the events of the game.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "media/AnalyticsQueue.h"
#include "media/AnalyticsService.h"
#include "media/FirebaseManager.h"
#include "support/ClientWorld.h"

namespace {

// Runs a function once a frame, as the client's services are run.
class Pump : public engine::Behaviour {
  public:
    // An empty function is allowed: update then does nothing, so the component can be attached
    // first and given its work afterwards.
    std::function<void()> fn;
    void update(double) override {
        if (fn) fn();
    }
};

// A port that takes connections and never answers: a service that hangs.
class SilentServer {
  public:
    // The port number stays zero in the zeroed address, so the system picks a free one and
    // getsockname reads it back. Nothing calls accept: the listen backlog completes the
    // connection, and the client then waits for an answer that never comes.
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/analytics"; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// The first queue lives in an inner block so that it is closed before the same file is opened
// again. The second one must find both the events and the count of dropped ones in the file.
TEST(AnalyticsQueue, HoldsItsBoundDroppingTheOldestAndKeepsEverythingOverARestart) {
    TestWorld world;
    const auto file = world.folders().persistentDataPath() / "analytics.sqlite";
    {
        AnalyticsQueue queue(file, 10000);
        ASSERT_TRUE(queue.ok());
        char name[16];
        for (int i = 1; i <= 100000; ++i) {
            std::snprintf(name, sizeof name, "e%d", i);
            queue.push(name, "", i);
        }
        EXPECT_EQ(queue.size(), 10000u);
        EXPECT_EQ(queue.dropped(), 90000);
        // 100000 pushed less 10000 kept makes 90000 dropped, so the oldest event left is e90001.
        EXPECT_EQ(queue.front(1)[0].name, "e90001");
    }
    AnalyticsQueue again(file, 10000);
    EXPECT_EQ(again.size(), 10000u);
    EXPECT_EQ(again.dropped(), 90000);
    // The tenth event from the front is e90010. Removing through its number takes that one too and
    // leaves e90011 first.
    again.removeThrough(again.front(10)[9].seq);
    EXPECT_EQ(again.front(1)[0].name, "e90011");
    // Sequence numbers never repeat, even after the newest were taken.
    again.removeThrough(again.front(10000).back().seq);
    again.push("next", "", 0);
    // The queue was empty before this push, so a number derived from the rows still present would
    // start low again. It must go on past the 100000 already given out.
    EXPECT_GT(again.front(1)[0].seq, 100000);
}

class AnalyticsBatches : public ::testing::Test {
  protected:
    enum class Mode { Refuse, Hang, Take };
    void SetUp() override {
        world.engine().web().setInterceptor([this](const engine::WebRequestInfo& r) -> std::optional<engine::WebResponse> {
            if (mode == Mode::Hang) return std::nullopt;  // to the silent port
            // Refused batches are recorded as well as taken ones, but an attempt made while
            // hanging returns before this line and leaves no trace in posts.
            posts.push_back(Json::parse(r.body));
            engine::WebResponse answer;
            answer.status = mode == Mode::Take ? 200 : 500;
            return answer;
        });
        AnalyticsService::Settings s;
        s.url = silent.url();
        s.installId = "install-1";
        // Smaller than the number of events the delivery test queues, so that they cannot all go
        // in one post.
        s.batch = 3;
        s.timeoutSeconds = 5;
        service = std::make_unique<AnalyticsService>(world.engine().web(), world.clock(),
                                                     world.folders().persistentDataPath() / "a.sqlite", s);
        // The service works only when update is called. Hanging it on a scene node makes
        // world.advance drive it.
        world.root()->createChild("pump")->addComponent<Pump>()->fn = [this] { service->update(); };
    }
    // Declared first and so destroyed last: the service was given this world's web layer and
    // clock, and goes before it.
    TestWorld world;
    SilentServer silent;
    Mode mode = Mode::Refuse;
    std::vector<Json> posts;
    std::unique_ptr<AnalyticsService> service;
};

TEST_F(AnalyticsBatches, ARefusingOrHangingServiceLosesNothingAndCountsNothingTwice) {
    for (const char* name : {"a", "b", "c", "d"}) service->logEvent(name, "");
    world.advance(0.1);
    ASSERT_EQ(posts.size(), 1u);  // refused
    EXPECT_EQ(service->queue().size(), 4u);
    EXPECT_EQ(posts[0]["install"], "install-1");
    EXPECT_EQ(posts[0]["user"], "");
    // The next attempt waits for the pause; meanwhile the service hangs.
    mode = Mode::Hang;
    world.advance(2.1);
    EXPECT_TRUE(service->sending());
    // Just over the 5 seconds of timeoutSeconds, counted from an attempt that had already begun.
    world.advance(5.1);
    EXPECT_FALSE(service->sending());  // given up after the time limit, still queued
    EXPECT_EQ(service->queue().size(), 4u);
    // Back: the batches go oldest first, each event once.
    mode = Mode::Take;
    // The refused batch is still recorded here and its events will be sent again. Without this
    // they would appear twice in names.
    posts.clear();
    service->logEvent("e", "");
    // Long enough for the pause after the second failure and for more than one batch.
    world.advance(30);
    std::vector<std::string> names;
    for (const Json& post : posts)
        for (const Json& e : post["events"]) names.push_back(e["name"]);
    // Comparing the whole list checks order, loss and repetition at once.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(service->queue().size(), 0u);
}

TEST_F(AnalyticsBatches, NoEventCarriesASecret) {
    service->setSecrets({"push-token-123", "CipherKey0123456"});
    service->logEvent("normal", Json{{"data", "{\"token\":\"push-token-123\",\"k\":\"CipherKey0123456\"}"}}.dump());
    // No frame has run, so the event is still queued. Reading it here shows that the secrets are
    // replaced before storage, even inside a JSON string nested in the parameters.
    const std::string params = service->queue().front(1)[0].params;
    EXPECT_EQ(params.find("push-token-123"), std::string::npos);
    EXPECT_EQ(params.find("CipherKey0123456"), std::string::npos);
    EXPECT_NE(params.find("[removed]"), std::string::npos);
}

// --- the game's events through FirebaseManager ---

std::vector<AnalyticsQueue::Event> queued() {
    // Only looks at the events and takes none away, so a test may call it repeatedly.
    return FirebaseManager::Inst->analytics()->queue().front(100);
}

TEST(FirebaseManagerEvents, LostBeforeTheServicesAreReadyThenQueuedWithTheirData) {
    ClientWorld::Setup setup;
    setup.startUp = false;
    ClientWorld world(setup);
    ASSERT_NE(FirebaseManager::Inst, nullptr);
    world.gs().CustomeEvents("Buddies");  // before the dependency check answered: lost
    world.frames(2);
    ASSERT_TRUE(FirebaseManager::Inst->firebaseInitialized);
    EXPECT_TRUE(world.logContains("Enabling data collection."));
    EXPECT_TRUE(world.logContains("Set user properties."));
    // The early event is not kept aside and replayed once the services are ready.
    EXPECT_TRUE(queued().empty());

    world.gs().CustomeEvents("normal", Json{{"bootvalue", 100}});
    world.gs().CustomeEvents("ChatUI", Json::object());
    world.setNetworkReported(false);
    world.gs().CustomeEvents("Settings");  // no network: dropped
    const auto events = queued();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "normal");
    // The data travels as JSON text inside a JSON object, so it has to be parsed twice to reach
    // bootvalue.
    EXPECT_EQ(Json::parse(events[0].params), (Json{{"data", "{\"bootvalue\":100}"}}));
    EXPECT_EQ(events[1].name, "ChatUI");
    // An empty object gives empty parameters, not a "data" entry holding "{}".
    EXPECT_EQ(events[1].params, "");
}

}  // namespace
