/*
 * Joins analytics, the push stream and desktop notifications to the game. start() schedules
 * checkDependencies(), which opens the event queue and then registers for push; the token in the
 * answer opens the stream. update() drives everything afterwards: it sends due batches, takes
 * items from the stream, runs notification callbacks and opens what was clicked or left waiting. A
 * message is handled at once, shown as a notification, or kept in waiting_, depending on inFront_
 * and on whether a notification could be shown.
 */
#include "media/FirebaseManager.h"

#include "core/GS.h"
#include "engine/Engine.h"
#include "media/AnalyticsService.h"
#include "media/DesktopNotifier.h"
#include "media/PushClient.h"
#include "net/JsonRead.h"
#include "net/JsonText.h"

FirebaseManager* FirebaseManager::Inst = nullptr;

FirebaseManager* FirebaseManager::Create(engine::Node* parent, FirebaseSettings settings) {
    engine::Node* n = parent->createChild("FirebaseManager");
    auto* manager = n->addComponent<FirebaseManager>();
    // Set only after addComponent() returns, so awake() cannot count on the settings;
    // checkDependencies() is the first to read them.
    manager->settings_ = std::move(settings);
    return manager;
}

FirebaseManager::~FirebaseManager() = default;

void FirebaseManager::awake() {
    Inst = this;
    focusSub_ = engine::input().onFocus.connect([this](bool focused) { inFront_ = focused; });
}

void FirebaseManager::onDestroy() {
    // The engine may already be gone at shutdown, so it is checked before its input is touched.
    if (engine::Engine::current()) engine::input().onFocus.disconnect(focusSub_);
    if (push_) push_->stop();
    // Cleared only if it still points here, so a newer instance keeps its place.
    if (Inst == this) Inst = nullptr;
}

// Must list the same kinds as open(): one missing here is ignored on arrival, and one missing
// there opens nothing.
bool FirebaseManager::knownKind(const std::string& kind) {
    return kind == "buddyRequest" || kind == "invitation" || kind == "timerBonus";
}

void FirebaseManager::start() {
    // The check answers later, as the platform's would: events logged before are lost.
    invoke("checkDependencies", 0, [this] { checkDependencies(); }, engine::TimeKind::Real);
}

void FirebaseManager::checkDependencies() {
    engine::Engine& e = *engine::Engine::current();
    AnalyticsService::Settings s;
    s.url = settings_.analyticsUrl;
    s.installId = GS::Inst ? GS::Inst->deviceUniqueIdentifier() : std::string();
    s.limit = settings_.queueLimit;
    s.userId = kUserId;
    s.signUpMethod = kSignUpMethod;
    analytics_ = std::make_unique<AnalyticsService>(e.web(), e.clock(), settings_.queueFile, s);
    // Returning here leaves firebaseInitialized false and also skips the notifier and push
    // registration, so without a queue file there is no push either.
    if (!analytics_->queue().ok()) {
        engine::log().error("Could not resolve all Firebase dependencies: the event queue cannot be opened");
        analytics_.reset();
        return;
    }
    engine::log().info("Enabling data collection.");
    engine::log().info("Set user properties.");
    firebaseInitialized = true;
    if (settings_.notifications) notifier_ = std::make_unique<DesktopNotifier>("cardgame");
    if (notifier_) notifier_->onClick = [this](const Json& message) {
        engine::log().info("push: notification clicked: " + net::checkSTRINGParseAndGetValue(message, "kind", ""));
        if (bringToFront) bringToFront();
        // Only stored here; update() opens it once the state allows. There is one slot, so a
        // second click before then replaces the first.
        clicked_ = message;
    };
    registerForPush();
}

// Posts the device id and expects a JSON object with a token. A failed request is repeated every
// 30 s until one succeeds; a successful answer without a token ends the attempt with no retry.
void FirebaseManager::registerForPush() {
    if (settings_.pushUrl.empty()) return;
    const std::string device = GS::Inst ? GS::Inst->deviceUniqueIdentifier() : std::string();
    engine::Node* self = node();
    engine::NodeRef alive(self);
    engine::web().post(settings_.pushUrl + "/register", Json{{"device", device}}.dump(), "application/json",
                       [this, alive](const engine::WebResponse& r) {
                           // The answer can arrive after the node is destroyed, so this is not
                           // touched until the node is known to be alive.
                           if (!alive.alive()) return;
                           if (!r.ok()) {
                               engine::log().info("push: registration failed; retrying in 30 s");
                               invoke("registerForPush", 30, [this] { registerForPush(); }, engine::TimeKind::Real);
                               return;
                           }
                           Json answer = Json::parse(r.body, nullptr, false);
                           const std::string token =
                               answer.is_object() ? net::checkSTRINGParseAndGetValue(answer, "token", "") : "";
                           if (token.empty()) return;
                           OnTokenReceived(token);
                           // The client is made once and kept; a later registration only starts it
                           // again with the new token.
                           if (!push_) push_ = std::make_unique<PushClient>();
                           push_->start(settings_.pushUrl + "/stream", token);
                       });
}

// Replaces the whole list with the current values from GS. It runs before each logged event
// because those strings can change during the run.
void FirebaseManager::refreshSecrets() {
    if (!analytics_ || !GS::Inst) return;
    const GS& gs = *GS::Inst;
    analytics_->setSecrets({gs.firebaseTokenId, gs._tmpToken, gs.EncKeyString, gs.EncIvString});
}

void FirebaseManager::CustomeEvents(const std::string& eventName, const Json& params) {
    const bool network = GS::Inst && GS::Inst->internetAvail();
    if (!network || !firebaseInitialized || !analytics_) return;  // dropped, as the platform drops it
    refreshSecrets();
    // Null and an empty object both count as no parameters and are stored as an empty string,
    // which the service sends as null.
    const bool none = params.is_null() || (params.is_object() && params.empty());
    engine::log().info("[Analytics] " + eventName + " " + (none ? std::string("{}") : net::compactText(params)));
    // The parameters travel as JSON text inside a string: {"coins":5} is stored as
    // {"data":"{\"coins\":5}"}.
    analytics_->logEvent(eventName, none ? std::string() : Json{{"data", params.dump()}}.dump());
}

void FirebaseManager::OnTokenReceived(const std::string& token) {
    if (GS::Inst) GS::Inst->firebaseTokenId = token;
    refreshSecrets();
}

void FirebaseManager::OnMessageReceived(const Json& message) {
    // The conditional yields a copy whose life the reference extends, so data stays valid to the
    // end of the function. A message without an object under "data" gives an empty one.
    const Json& data = message.contains("data") && message["data"].is_object() ? message["data"] : Json::object();
    for (const auto& [key, value] : data.items())
        engine::log().info("push: " + key + ": " + (value.is_string() ? value.get<std::string>() : value.dump()));
    const std::string kind = net::checkSTRINGParseAndGetValue(message, "kind", "");
    // Checked before anything is shown, so an unknown kind produces neither a toast nor a
    // notification, even if it has a title.
    if (!knownKind(kind)) {
        engine::log().info("push: a message of unknown kind \"" + kind + "\" was ignored");
        return;
    }
    if (inFront_) {
        handleInGame(message);
        return;
    }
    const std::string title = net::checkSTRINGParseAndGetValue(message, "title", "");
    const std::string body = net::checkSTRINGParseAndGetValue(message, "body", "");
    // The message is kept when notifications are off or show() returns false; update() handles it
    // once the game is in front.
    if (!notifier_ || !notifier_->show(title, body, message)) waiting_.push_back(message);
}

void FirebaseManager::handleInGame(const Json& message) {
    const std::string body = net::checkSTRINGParseAndGetValue(message, "body", "");
    // A message without a body gives no toast but still opens its screen.
    if (GS::Inst && !body.empty()) GS::Inst->ShowToastMsg(body, 1);
    open(message);
}

void FirebaseManager::open(const Json& message) {
    const std::string kind = net::checkSTRINGParseAndGetValue(message, "kind", "");
    engine::log().info("push: opening " + kind);
    const Json& data = message.contains("data") && message["data"].is_object() ? message["data"] : Json::object();
    if (kind == "buddyRequest") {
        openBuddyRequest(data);
    } else if (kind == "invitation") {
        openInvitation(data);
    } else if (kind == "timerBonus") {
        openTimerBonus();
    }
}

// The stream is read before the notifier is pumped, and clicks are opened after it, so a click
// reported in this frame can open its screen in the same frame.
void FirebaseManager::update(double) {
    if (analytics_) analytics_->update();
    if (push_) {
        for (PushClient::Item& item : push_->take()) {
            // A token item replaces the stored token and the scrub list; the other items are
            // treated as messages.
            if (item.kind == PushClient::Item::Kind::Token) {
                const std::string token = net::checkSTRINGParseAndGetValue(item.data, "token", "");
                if (!token.empty()) OnTokenReceived(token);
            } else {
                OnMessageReceived(item.data);
            }
        }
    }
    if (notifier_) notifier_->pump();
    // A click opens its screen once the player is in the lobby or at a table.
    if (clicked_ && GS::Inst &&
        (GS::Inst->currentState == UIState::Dashboard || GS::Inst->currentState == UIState::Play)) {
        Json message = std::move(*clicked_);
        // Emptied before open() runs, so the click is used once and a hook that leads to a new
        // click does not have it erased afterwards.
        clicked_.reset();
        open(message);
    }
    while (inFront_ && !waiting_.empty()) {
        Json message = std::move(waiting_.front());
        // Taken off the queue before it is handled, so each message is processed once, in order of
        // arrival.
        waiting_.pop_front();
        handleInGame(message);
    }
}
