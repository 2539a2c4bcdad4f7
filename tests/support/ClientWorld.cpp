/*
 * Runs a real Client on a fake socket so that a test can play the server. The constructor hands
 * its setup to build(), which makes the client and, when asked, takes it through configuration,
 * connection and acceptance in that order. After that, messages go in through push() and what the
 * client emits is read back through requests(), in the same plain form with or without encryption.
 */
#include "support/ClientWorld.h"

#include "economy/AdVideoPlayer.h"

#include "net/JsonText.h"

ClientWorld::ClientWorld() : ClientWorld(Setup{}) {}

ClientWorld::ClientWorld(Setup setup)
    : TestWorld(Options{.preferences = setup.preferences, .echoLevel = engine::LogLevel::Error}) {
    build(std::move(setup));
}

ClientWorld::~ClientWorld() {
    // The client's hooks point into this object and it runs on the base class's engine, so it has
    // to go before either of them.
    client_.reset();
}

Json ClientWorld::defaultConfig() {
    return Json{{"host", "127.0.0.1"},
                {"port", "7456"},
                {"proto", "http"},
                {"IS_DEV_MODE", false},
                {"FRONTEND_LOG", 0},
                {"NRT", 10},
                {"AV", 1},
                {"IV", 1},
                {"MORE_GAME_URL", ""},
                {"TimerBonusTime", 3600},
                {"PRIVATE_WAGER", Json::array({5, 10, 25, 50, 150, 300, 500, 1000})},
                {"DAILY_BONUS", Json::array({100, 200, 300, 400, 500, 600, 700, 800})},
                {"TIMER_BONUS", Json::array({50, 100, 150, 200, 250, 300, 350, 400})},
                {"referralBonus", 1}};
}

// The addresses lead back to this machine, so a test run doesn't reach a real server.
BuildSettings ClientWorld::testBuild() {
    BuildSettings b;
    b._server = ChooseSERVER::Local;
    // Nothing listens on port 9: a request that slips past the test's own answers fails at once.
    b._serverUrls = {"ws://127.0.0.1:9/socket.io/?EIO=4&transport=websocket", "wss://127.0.0.1:9/"};
    b._versionUrls = {"http://127.0.0.1:9/config", "https://127.0.0.1:9/config"};
    b._uploadImgpaths = {"http://127.0.0.1:9/", "https://127.0.0.1:9/"};
    b.isDirect = false;
    b.isEncrypt = false;
    b.isDebugLog = false;
    b.EncKeyString = "0123456789abcdef0123456789abcdef";
    b.EncIvString = "fedcba9876543210";
    b._internetCheckUrl = "http://127.0.0.1:9/ping";
    return b;
}

// Permissions and reachability are set before the client exists, so its first steps already see
// them.
void ClientWorld::build(Setup setup) {
    networkReported_ = setup.networkReported;
    if (setup.permissionsGranted) {
        phone().granted.insert("android.permission.RECORD_AUDIO");
        phone().granted.insert("android.permission.CAMERA");
    }
    reachable_ = setup.reachable;
    ClientOptions options;
    options.build = setup.build;
    // The setup's own switch wins over the flag in the build settings, so a test turns encryption
    // on there.
    options.build.isEncrypt = setup.encrypt;
    auto socket = std::make_unique<net::FakeSocket>();
    // The raw pointer is taken before ownership moves to the client. It is how the test plays the
    // server, and it is good only as long as the client lives.
    socket_ = socket.get();
    options.socket = std::move(socket);
    // Reads the member at each call, so a later change to it takes effect at once.
    options.hooks.networkReported = [this] { return networkReported_; };
    // Advert videos run by the manual clock.
    options.adPlayers = [](double statedSeconds) {
        return std::unique_ptr<AdVideoPlayer>(std::make_unique<FileCheckedPlayer>(statedSeconds));
    };
    // Answers inside the call, with no frame in between, and counts the request so that a test can
    // check how often the client asked.
    options.hooks.reachabilityRequest = [this](std::function<void(bool)> done) {
        ++reachabilityRequests_;
        done(reachable_);
    };
    client_ = std::make_unique<Client>(engine(), std::move(options));
    frame();
    // Without start-up the client stays unconfigured and unconnected, and the test calls
    // configure() and accept() at moments of its own choosing.
    if (setup.startUp) {
        configure(setup.config);
        // The link connects one second after the address is known.
        advance(1.0);
        accept();
        // The remembered sign-in looks at the connection every 0.1 seconds, the loading
        // indicator once a second.
        advance(1.0);
    }
}

void ClientWorld::configure(const Json& config) {
    link().DataSplit(config);
}

void ClientWorld::accept() {
    socket_->serverAccepts();
    frame();
}

// The frame lets the client notice the lost connection before the test goes on.
void ClientWorld::drop(bool asError) {
    socket_->serverDrops(asError);
    frame();
}

// Wraps an envelope as the client expects it. With encryption on, the wrapped object {"data":
// envelope} is itself turned into text, enciphered and put under a second "data".
Json ClientWorld::wireArgument(const Json& envelope) const {
    if (!client_->socketHandler().isEncrypt) return Json{{"data", envelope}};
    const std::string plain = net::compactText(Json{{"data", envelope}});
    return Json{{"data", client_->gs().AESEncrypt(plain)}};
}

// Queues a message without running a frame, so several can arrive together before the client
// handles them.
void ClientWorld::push(const std::string& en, const Json& data, const Json& extra,
                       const std::string& status) {
    Json envelope = Json::object();
    envelope["en"] = en;
    envelope["status"] = status;
    // Copied after the name and status but before the data, so extra may replace the first two but
    // can't replace the data.
    for (auto it = extra.begin(); it != extra.end(); ++it) envelope[it.key()] = it.value();
    envelope["data"] = data;
    socket_->pushRes(wireArgument(envelope));
}

void ClientWorld::serverSends(const std::string& en, const Json& data, const Json& extra,
                              const std::string& status) {
    push(en, data, extra, status);
    frame();
}

// Sends a refusal: the message stands beside an empty data object and not inside it.
void ClientWorld::serverRefuses(const std::string& en, const std::string& message) {
    Json envelope{{"en", en}, {"status", "error"}, {"message", message}, {"data", Json::object()}};
    socket_->pushRes(wireArgument(envelope));
    frame();
}

std::vector<Json> ClientWorld::requests() const {
    std::vector<Json> out;
    for (const auto& e : socket_->emittedNamed("req")) {
        const Json& arg = e.argument;
        // A plain request has its name at the top level, while an enciphered one has only "data"
        // there.
        if (arg.is_object() && arg.contains("en")) {
            out.push_back(arg);
            continue;
        }
        // Enciphered: {"data": Base64 of the envelope's text}.
        const std::string plain = client_->gs().AESDecrypt(arg.at("data").get<std::string>());
        // The deciphered text is the envelope itself, without the inner "data" wrapper that
        // wireArgument() adds in the other direction.
        out.push_back(Json::parse(plain));
    }
    return out;
}

std::vector<Json> ClientWorld::requestsNamed(const std::string& en) const {
    std::vector<Json> out;
    // The loop keeps the temporary vector alive until it ends, so the reference stays good while
    // each match is copied.
    for (auto& r : requests())
        if (r.value("en", "") == en) out.push_back(r);
    return out;
}

// Gives the data of the latest request with this name, or null when there is none. Null is not
// equal to an empty object, so a test can tell "not sent" from "sent with nothing in it".
Json ClientWorld::lastPayload(const std::string& en) const {
    auto named = requestsNamed(en);
    return named.empty() ? Json() : named.back()["data"];
}
