/*
 * Brings up the game's server connection and keeps it alive. Start() waits for a network, then
 * takes the address from a configuration answer or, in direct mode, from the build settings;
 * either way Init() follows a second later to connect and register the handlers. After that the
 * engine's network hook pumps the socket, TestResponse() turns "res" events into host events, and
 * Update() starts ReInitSocket() when the host asks for a reconnect. The waiting happens in
 * scheduler routines that use this object, so their ids are kept in routines_ for the destructor
 * to stop.
 */
#include "net/SocketHandler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Engine.h"
#include "net/JsonText.h"
#include "net/NetLog.h"
#include "net/PlainHttpGet.h"

SocketHandler* SocketHandler::Inst = nullptr;

SocketHandler::SocketHandler(engine::Engine* engine, std::unique_ptr<net::SocketClient> client,
                             const BuildSettings& settings, net::LinkHost& host)
    : socket(std::move(client)),
      isDebugLog(settings.isDebugLog),
      isEncrypt(settings.isEncrypt),
      isDirect(settings.isDirect),
      _server(settings._server),
      _serverUrls(settings._serverUrls),
      _versionUrls(settings._versionUrls),
      _uploadImgpaths(settings._uploadImgpaths),
      engine_(engine),
      host_(host),
      caFile_(settings.caFile) {
    Inst = this;
    if (engine_) {
        // Frame step 2: the socket hands over what its transport queued.
        networkHook_ = engine_->onNetwork.connect([this] {
            if (socket) socket->update();
        });
        // An answer is handled when it arrives, not at the next frame (Engine::stepNetwork).
        if (socket) socket->setWake([wakeup = &engine_->wakeup()] { wakeup->notify(); });
        updateHook_ = engine_->onUpdate.connect([this](double) { Update(); });
    }
}

// The routines and both hooks use `this`, so they are stopped and disconnected before the members
// are destroyed.
SocketHandler::~SocketHandler() {
    if (engine_) {
        for (auto id : routines_) engine_->scheduler().stop(id);
        engine_->onNetwork.disconnect(networkHook_);
        engine_->onUpdate.disconnect(updateHook_);
    }
    // A handler built later may already have taken Inst, and that one must stay.
    if (Inst == this) Inst = nullptr;
}

// Starts a routine and remembers its id for the destructor. Ids of finished routines are removed
// first, so the list does not grow with each reconnect. Without an engine nothing is scheduled.
void SocketHandler::run(engine::Routine routine) {
    if (!engine_) return;
    std::erase_if(routines_, [this](uint64_t id) { return !engine_->scheduler().isRunning(id); });
    routines_.push_back(engine_->scheduler().start(nullptr, std::move(routine)));
}

// Doubles once for each earlier attempt: attempt 3 gives 4, attempt 5 gives 16, attempt 6 reaches
// 32 and is cut to 30. The loop stops once the delay passes 30, so a large attempt number costs
// five steps at most.
double SocketHandler::fallbackDelay(int attempt) {
    double delay = 1;
    for (int i = 1; i < attempt && delay < 30; ++i) delay *= 2;
    return std::min(delay, 30.0);
}

void SocketHandler::Start() {
    run(startRoutine());
}

engine::Routine SocketHandler::startRoutine() {
    // Either sign of a network is enough here, while ReInitSocket() asks for both.
    while (!(host_.networkAvailable() || host_.serverReachable()))
        co_await engine::waitRealtime(0.5);
    if (isDirect) {
        DirectConect();
    } else {
        engine::Routine choose = ChooseServer();
        co_await choose;
    }
}

engine::Routine SocketHandler::ChooseServer() {
    const std::string address = _versionUrls[serverIndex()];
    engine::WebOp op = engine_->web().get(address);
    // NOTE: the awaiter is built outside the co_await: GCC 12 destroys a temporary closure
    // with non-trivial captures twice when it sits in the co_await expression.
    auto answered = engine::waitUntil([op] { return op->done(); });
    co_await answered;
    if (applyConfigAnswer(op->response())) co_return;
    // A failed transfer, a bad status and unusable content all end up here. The same address is
    // asked again, and the routine returns only after a usable answer.
    engine::Routine fallback = AdvanceWWWRequest(address, "choose");
    co_await fallback;
}

// NOTE: the routines keep their locals few and trivial; the work with strings is done here.
bool SocketHandler::applyConfigAnswer(const engine::WebResponse& response) {
    // Each check runs only while `error` is still empty, so the first failure is the one logged.
    // An empty text from unusableServer() means the configuration can be used.
    std::string error = response.error;
    if (error.empty() && !response.ok()) error = "HTTP status " + std::to_string(response.status);
    if (error.empty()) {
        auto config = net::parseJson(response.body);
        error = config ? unusableServer(*config) : "the configuration is not JSON";
        if (error.empty()) {
            DataSplit(*config);
            return true;
        }
    }
    net::log("### ChooseServer ### Err : " + error);
    return false;
}

engine::Routine SocketHandler::AdvanceWWWRequest(std::string address, std::string kind) {
    // Retried with a growing delay until a usable answer comes; the loader keeps saying so.
    for (int attempt = 1;; ++attempt) {
        host_.showLoaderText("Connecting to server");
        co_await engine::waitRealtime(fallbackDelay(attempt));
        // A PlainHttpGet carries one request, so each attempt builds its own. The closure shares
        // ownership of it for as long as the wait polls it.
        auto request = std::make_shared<net::PlainHttpGet>(address, caFile_);
        auto answered = engine::waitUntil([request] { return request->poll().has_value(); });
        co_await answered;
        if (applyFallbackAnswer(*request, kind, attempt)) co_return;
    }
}

// Call only once poll() has a value, since it is dereferenced unchecked. A body is present only
// for status 200; for a kind other than "choose", having one is already success and nothing is
// parsed.
bool SocketHandler::applyFallbackAnswer(net::PlainHttpGet& request, const std::string& kind, int attempt) {
    net::PlainHttpGet::Result result = *request.poll();
    if (!result.body.empty()) {
        if (kind != "choose") return true;
        auto config = net::parseJson(result.body);
        result.error = config ? unusableServer(*config) : "the configuration is not JSON";
        if (result.error.empty()) {
            DataSplit(*config);
            return true;
        }
    }
    net::log("### AdvanceWWWRequest ### attempt " + std::to_string(attempt) +
             " failed: " + (result.error.empty() ? std::string("empty answer") : result.error));
    return false;
}

// Dev mode and the socket address are read from the record before it is moved to the host. The
// address is written back to _serverUrls because Init() reads it from there a second later. Dev
// mode can only switch encryption off; without it the build setting stands.
void SocketHandler::DataSplit(const Json& config) {
    if (isDebugLog) net::log("config : " + net::compactText(net::redactToken(config)));
    Config record(config);
    if (record.IS_DEV_MODE) isEncrypt = false;
    std::string url = record.socketUrl();
    _serverUrls[serverIndex()] = url;
    if (socket) socket->setUp(url);
    host_.applyConfiguration(std::move(record), parsePrivateWager(config));
    addressChosen_ = true;
    run(initLater());
    host_.startRememberedSignIn();
}

// Uses the address from the build settings, so no configuration reaches the host and isEncrypt
// stays as built.
void SocketHandler::DirectConect() {
    host_.openLoginScreen();
    if (socket) socket->setUp(_serverUrls[serverIndex()]);
    addressChosen_ = true;
    run(initLater());
}

engine::Routine SocketHandler::initLater() {
    co_await engine::waitRealtime(1.0);
    Init();
}

void SocketHandler::Init() {
    // The flag keeps a second call from starting another heartbeat. With no socket the flag stays
    // unset, so a later call can still do the work.
    if (initDone_ || !socket) return;
    initDone_ = true;
    socket->setUp(_serverUrls[serverIndex()]);
    // Connecting before the handlers are registered loses no event: the client queues what arrives
    // and delivers it from update(), on the main thread in the network step.
    socket->connect();
    socket->on("open", [this](const Json& p) { TestOpen(p); });
    socket->on("error", [this](const Json& p) { TestError(p); });
    socket->on("close", [this](const Json& p) { TestClose(p); });
    socket->on("res", [this](const Json& p) { TestResponse(p); });
    socket->on("hb", [this](const Json& p) { TestPong(p); });
    run(CheckPingPong());
}

void SocketHandler::Connect() {
    if (socket && !socket->isConnected()) socket->connect();
}

// Sends the envelope as it is, or enciphered as {"data": text}, the shape TestResponse() unwraps.
// The debug line comes before the socket check, so it also appears for an envelope that is not
// sent.
void SocketHandler::SendData(const Json& envelope) {
    if (isDebugLog)
        net::log("<color=blue>[SocketIO] SEND : </color>" + net::indentedText(net::redactToken(envelope)));
    if (!socket) return;
    if (!isEncrypt) {
        socket->emit("req", envelope);
        return;
    }
    // A failed encryption costs this one request and a log line; the exception does not reach the
    // caller.
    try {
        socket->emit("req", Json{{"data", host_.encipher(net::compactText(envelope))}});
    } catch (const std::exception& e) {
        net::log(std::string("[SocketIO] request not sent, encryption failed: ") + e.what());
    }
}

// Unwraps in stages: take "data", strip its quotes, decipher, parse, deliver. A failure at any
// stage logs its reason and drops the event, leaving the link up.
void SocketHandler::TestResponse(const Json& argument) {
    if (!isEncrypt) {
        deliver(argument);
        return;
    }
    if (!argument.is_object() || !argument.contains("data")) {
        net::log("[SocketIO] res dropped: no \"data\" in the argument");
        return;
    }
    // Only a string can be a cipher text (no other value's text is Base64 of whole blocks).
    const Json& cipherText = argument["data"];
    if (!cipherText.is_string()) {
        net::log("[SocketIO] res dropped: \"data\" is no cipher text");
        return;
    }
    std::string plain;
    try {
        plain = host_.decipher(net::unquoted(cipherText.get_ref<const std::string&>()));
    } catch (const std::exception& e) {
        net::log(std::string("[SocketIO] res dropped: ") + e.what());
        return;
    }
    std::string error;
    auto parsed = net::parseJson(plain, &error);
    if (!parsed) {
        net::log("[SocketIO] res dropped: deciphered text is " + error);
        return;
    }
    deliver(*parsed);
}

// The plain and the encrypted path meet here, so the object check covers both before the host sees
// the event.
void SocketHandler::deliver(const Json& object) {
    if (!object.is_object()) {
        net::log("[SocketIO] res dropped: the argument is not an object");
        return;
    }
    if (isDebugLog) net::log("<color=green>Received: </color>" + net::compactText(net::redactToken(object)));
    host_.deliverEvent(object);
}

void SocketHandler::TestOpen(const Json&) {
    if (isDebugLog) net::log("[SocketIO] TestOpen");
}

void SocketHandler::TestError(const Json&) {
    if (isDebugLog) net::log("[SocketIO] TestError");
    // Only reports the drop. The reconnect starts from Update(), once the host's beginReconnect()
    // agrees.
    host_.linkDropped();
}

void SocketHandler::TestClose(const Json&) {
    if (isDebugLog) net::log("[SocketIO] TestClose");
    host_.linkDropped();
}

void SocketHandler::TestPong(const Json&) {
    isPongReceived = true;
}

engine::Routine SocketHandler::CheckPingPong() {
    co_await engine::waitRealtime(4.0);
    for (;;) {
        if (isSocketConnected() && host_.networkAvailable()) {
            // Cleared before the beat is sent, so only a pong delivered during the following three
            // seconds counts.
            isPongReceived = false;
            socket->emit("hb", Json::object());
            co_await engine::waitRealtime(3.0);
            if (isPongReceived) {
                pingMissCounter = 0;
            } else if (++pingMissCounter > 3) {
                // The transport's own ping deadline decides about the link; this only counts.
                if (isDebugLog)
                    net::log("[SocketIO] heartbeat unanswered " + std::to_string(pingMissCounter) + " times");
                // Reached on the fourth miss since the last answered beat, when the counter goes
                // from 3 to 4. Time spent offline neither adds to the count nor clears it.
                pingMissCounter = 0;
            }
        } else {
            co_await engine::waitRealtime(1.0);
        }
    }
}

void SocketHandler::Update() {
    // Each true answer starts another ReInitSocket(), so the host must say true once per drop, not
    // on every frame.
    if (host_.beginReconnect()) run(ReInitSocket());
}

engine::Routine SocketHandler::ReInitSocket() {
    co_await engine::waitRealtime(1.0);
    for (;;) {
        if (host_.serverReachable() && host_.networkAvailable()) {
            // Tested before Connect(), so a link that came back during the wait goes straight to
            // the sign-in.
            if (isSocketConnected()) {
                host_.reloginStarted();
                ReLogin();
                co_return;
            }
            Connect();
            // Gives the attempt time to open the link before the state is looked at again.
            co_await engine::waitRealtime(3.0);
        } else {
            co_await engine::waitRealtime(0.5);
        }
    }
}

// On the login screen there is no sign-in to repeat, so the reconnect ends at once. Elsewhere
// signInAgain() takes over and the end is not reported here.
void SocketHandler::ReLogin() {
    net::log("==============>ReLogin");
    if (!host_.onLoginScreen()) {
        host_.signInAgain();
        return;
    }
    host_.reconnectFinished();
}

void SocketHandler::Close() {
    if (!socket) return;
    if (socket->isConnected()) socket->clearConnectionId();
    // The client sends the disconnect packet only over an open transport; closing also ends its
    // connect loop when the link is still coming up.
    socket->close();
}
