#pragma once
// Usage analytics and push registration: the only code that talks to the analytics and messaging
// services. Every other screen logs an event through GS::CustomeEvents, which forwards here.
// On the desktop the services are the local server's: AnalyticsService queues and posts the
// events, PushClient holds the push stream, DesktopNotifier shows what arrives while the game is
// not in front. Exists once for the whole run, reached through Inst.
//
// Decisions:
// - The dependency check answers on the next frame, as a platform check would answer later: an
//   event logged before it is lost, as on the phone.
// - A push message while the game is in front is handled in the game (a toast and the screen it
//   points to); otherwise it becomes a desktop notification whose click brings the game to that
//   screen. Without a notification service the message waits for the game to come to the front.
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Hook.h"
#include "engine/core/Signal.h"
#include "engine/scene/Node.h"
#include "net/Json.h"

class AnalyticsService;
class DesktopNotifier;
class PushClient;

struct FirebaseSettings {
    std::string analyticsUrl;  // the endpoint batches are posted to; empty: no analytics service
    std::string pushUrl;       // the push service's base ("/register", "/stream"); empty: none
    std::filesystem::path queueFile;
    std::size_t queueLimit = 10000;
    bool notifications = true;  // desktop notifications (off in headless runs)
};

class FirebaseManager : public engine::Behaviour {
  public:
    static FirebaseManager* Inst;
    // Made under `parent` (a node that lives for the whole run).
    static FirebaseManager* Create(engine::Node* parent, FirebaseSettings settings);

    bool firebaseInitialized = false;

    // The analytics settings applied once the services are ready.
    static constexpr const char* kSignUpMethod = "Google";
    static constexpr const char* kUserId = "uber_user_510";
    static constexpr double kMinimumSessionSeconds = 10;
    static constexpr double kSessionTimeoutSeconds = 30 * 60;

    void CustomeEvents(const std::string& eventName, const Json& params);
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const Json& message);

    // Where a push message points, as the composition root wires it.
    engine::Hook<void(const Json& data)> openBuddyRequest{"FirebaseManager.openBuddyRequest"};
    engine::Hook<void(const Json& data)> openInvitation{"FirebaseManager.openInvitation"};
    engine::Hook<void()> openTimerBonus{"FirebaseManager.openTimerBonus"};
    // Raises the game's window (the desktop program wires it; a headless run has none).
    std::function<void()> bringToFront;

    AnalyticsService* analytics() const { return analytics_.get(); }
    PushClient* push() const { return push_.get(); }
    std::size_t waitingMessages() const { return waiting_.size(); }
    // The kinds of push message the game acts on.
    static bool knownKind(const std::string& kind);

    ~FirebaseManager() override;

  protected:
    void awake() override;
    void start() override;
    void update(double dt) override;
    void onDestroy() override;

  private:
    void checkDependencies();
    void registerForPush();
    void handleInGame(const Json& message);
    void open(const Json& message);
    void refreshSecrets();

    FirebaseSettings settings_;
    std::unique_ptr<AnalyticsService> analytics_;
    std::unique_ptr<PushClient> push_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::deque<Json> waiting_;  // messages no notification could show
    // A clicked notification waits here until the lobby is up to open what it points to.
    std::optional<Json> clicked_;
    bool inFront_ = true;
    engine::Signal<bool>::Id focusSub_ = 0;
};
