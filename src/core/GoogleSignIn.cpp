/*
 * Runs the browser sign-in and turns a good ID token into a GAME_LOGIN request. SignIn starts the
 * flow, and OnAuthenticationFinished checks the result, stores the user's claims in the
 * preferences and hands the token to LoginUI. That order matters, because LoginUI builds its
 * request from those stored values.
 */
#include "core/GoogleSignIn.h"

#include <chrono>

#include "core/LoginUI.h"
#include "core/PreLoader.h"

GoogleSignIn* GoogleSignIn::Inst = nullptr;

namespace {

// Seconds since the Unix epoch, the scale ID token times use; a steady clock would have no
// relation to them.
double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

GoogleSignIn* GoogleSignIn::Create(engine::Node* parent, const BuildSettings& build) {
    auto* g = parent->createChild("GoogleSignIn")->addComponent<GoogleSignIn>();
    g->webClientId = build.googleWebClientId;
    g->configuration = Configuration{g->webClientId, true, true, false};
    g->configure(build, "google", g->webClientId, "openid email profile");
    return g;
}

void GoogleSignIn::awake() {
    Inst = this;
}

void GoogleSignIn::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void GoogleSignIn::AddStatusText(const std::string& line) {
    status_.push_back(line);
    while (status_.size() > kStatusLines) status_.pop_front();
    engine::log().info("[Google] " + line);
}

void GoogleSignIn::SignIn() {
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(1000, "");
    configuration.UseGameSignIn = false;
    configuration.RequestIdToken = true;
    configuration.RequestEmail = true;
    AddStatusText("Calling SignIn");
    // Checked before the flow starts, and the indicator raised above must be taken down again on
    // this way out.
    if (webClientId.empty() || issuer_.empty()) {
        AddStatusText("Got Error: DeveloperError no web client id or issuer in the build");
        if (PreLoader::Inst) PreLoader::Inst->DisablePreloader();
        return;
    }
    flow_.start(client_, [this](const OAuthResult& r) { OnAuthenticationFinished(r); });
}

void GoogleSignIn::OnAuthenticationFinished(const OAuthResult& result) {
    auto hide = [] {
        if (PreLoader::Inst) PreLoader::Inst->DisablePreloader();
    };
    if (result.status == OAuthResult::Status::TimedOut) return;  // the indicator's own limit ends the wait
    if (result.status == OAuthResult::Status::Cancelled) {
        hide();
        AddStatusText("Canceled");
        return;
    }
    std::string why = result.error;
    std::optional<Json> user;
    if (result.status == OAuthResult::Status::Ok)
        user = oauth::idTokenClaims(result.idToken, webClientId, wallSeconds(), why);
    // Covers both a failed flow and a token whose claims were not accepted; in the second case
    // idTokenClaims has been given why to fill.
    if (!user) {
        hide();
        AddStatusText("Got Error: Failed " + why);
        return;
    }
    const std::string name = user->value("name", "");
    AddStatusText("Welcome: " + name + "!");
    auto& p = engine::prefs();
    p.setString("gun", name);
    p.setString("gemail", user->value("email", ""));
    p.setString("gpp", oauth::absoluteAddress(user->value("picture", ""), issuer_));
    p.setString("gid", user->value("sub", ""));
    // Must precede GmailLogin, which uses up the waiting proof as it builds the request.
    LoginUI::setProviderProof(GameSession::gmail, "idToken", result.idToken);
    if (LoginUI::Inst) LoginUI::Inst->GmailLogin();
    // Means the provider's part is done; the game server's answer has not been read yet.
    signedIn = true;
}

void GoogleSignIn::SignOut() {
    AddStatusText("Calling SignOut");
    signedIn = false;
}
