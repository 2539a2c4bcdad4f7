/*
 * Takes the player through an Apple sign-in in the browser and passes the outcome to the login
 * screen. signInWithApple starts the inherited flow, the per-frame poll brings the answer to
 * OnLogin, and OnLogin stores the account's details once the identity token's claims are accepted.
 */
#include "core/AppleSigninManager.h"

#include <chrono>

#include "core/LoginUI.h"
#include "core/PreLoader.h"
#include "core/ToastHelper.h"

AppleSigninManager* AppleSigninManager::Inst = nullptr;

AppleSigninManager* AppleSigninManager::Create(engine::Node* parent, const BuildSettings& build) {
    // Issuers are held per server, so a build that names the service still gets nullptr when its
    // selected server has no issuer.
    if (build.appleServiceId.empty() || build._identityIssuers[static_cast<size_t>(build._server)].empty())
        return nullptr;
    auto* a = parent->createChild("AppleSigninManager")->addComponent<AppleSigninManager>();
    a->serviceId_ = build.appleServiceId;
    a->configure(build, "apple", build.appleServiceId, "openid name email");
    return a;
}

void AppleSigninManager::awake() {
    Inst = this;
}

void AppleSigninManager::onDestroy() {
    // The test keeps a newer instance reachable when an older one is destroyed after it.
    if (Inst == this) Inst = nullptr;
}

void AppleSigninManager::signInWithApple() {
    flow_.start(client_, [this](const OAuthResult& r) { OnLogin(r); }, kTimeLimit);
}

void AppleSigninManager::OnLogin(const OAuthResult& result) {
    if (result.status == OAuthResult::Status::TimedOut) return;  // the indicator's own limit ends the wait
    engine::log().info("OnLogin CallbackArgs..");
    if (PreLoader::Inst) PreLoader::Inst->DisablePreloader();
    // With an Ok status this text is provisional: a refused token replaces it below, and an
    // accepted one leaves it unused.
    std::string error = result.status == OAuthResult::Status::Cancelled ? "Sign in with Apple was cancelled."
                                                                       : "Sign in with Apple failed: " + result.error;
    std::optional<Json> user;
    if (result.status == OAuthResult::Status::Ok) {
        // Token times count seconds since the Unix epoch, so this has to be the wall clock.
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        std::string why;
        user = oauth::idTokenClaims(result.idToken, serviceId_, now, why);
        if (!user) error = "Sign in with Apple failed: " + why;
    }
    if (!user) {
        ToastHelper::ShowToast(error, 2);
        return;
    }
    auto& p = engine::prefs();
    // A claim the token lacks is stored as empty text, replacing the value of an earlier sign-in.
    p.setString("apple_id", user->value("sub", ""));
    p.setString("apple_un", user->value("name", ""));
    p.setString("apple_email", user->value("email", ""));
    p.save();
    if (GS::Inst) GS::Inst->session = GameSession::apple;
    LoginUI::setProviderProof(GameSession::apple, "idToken", result.idToken);
    if (LoginUI::Inst) LoginUI::Inst->AppleLogin();
}
