/*
 * Signs the player in through the browser, fetches the profile with the access token and hands the
 * account to the login screen. Control runs from FacebookLoginCall to onLogin, requestProfile and
 * onProfile, each step started by the answer to the one before. accessToken_ links them and
 * doubles as the logged-in flag. Logging out revokes that token and polls until it is gone.
 */
#include "core/FacebookManager.h"

#include "core/LoginUI.h"
#include "core/PreLoader.h"
#include "core/ToastHelper.h"
#include "net/JsonText.h"

FacebookManager* FacebookManager::Inst = nullptr;

namespace {

// The value's JSON text with the double quotes at both ends removed.
std::string unquoted(const Json& value) {
    // Text such as "Ann" loses its quotes here, while a number such as 42 has none and passes as
    // it is, so an id may arrive as either type.
    std::string text = net::compactText(value);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text;
}

void hideLoader() {
    if (PreLoader::Inst) PreLoader::Inst->DisablePreloader();
}

}  // namespace

FacebookManager* FacebookManager::Create(engine::Node* parent, const BuildSettings& build) {
    auto* f = parent->createChild("FacebookManager")->addComponent<FacebookManager>();
    std::string scope;
    // Joins the permissions with single spaces; the default list gives "public_profile email".
    for (const std::string& p : f->perms) scope += (scope.empty() ? "" : " ") + p;
    f->configure(build, "fb", build.facebookAppId, scope);
    // The SDK's initialisation: it needs the app id and the issuer of the build.
    f->initialised_ = !build.facebookAppId.empty() && !f->issuer_.empty();
    if (f->initialised_) {
        engine::log().info("[Facebook] app activated");
    } else {
        engine::log().warn("Failed to Initialize the Facebook SDK");
    }
    // The component is returned even when it is not initialised; FacebookLoginCall then starts no
    // flow.
    return f;
}

void FacebookManager::awake() {
    Inst = this;
}

void FacebookManager::onDestroy() {
    // The callbacks capture this object, so pending requests are cancelled before it goes.
    for (const engine::WebOp& op : requests_) engine::web().cancel(op);
    requests_.clear();
    if (Inst == this) Inst = nullptr;
}

void FacebookManager::FacebookLoginCall() {
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(1000, "");
    if (!initialised_) {
        engine::log().warn("Failed to Initialize the Facebook SDK");
        return;
    }
    flow_.start(client_, [this](const OAuthResult& r) { onLogin(r); });
}

void FacebookManager::onLogin(const OAuthResult& result) {
    if (result.status == OAuthResult::Status::TimedOut) return;  // the indicator's own limit ends the wait
    if (result.status != OAuthResult::Status::Ok) {
        ToastHelper::ShowToast("User cancel facebook login.", 2);
        hideLoader();
        return;
    }
    // From here IsLoggedIn answers true, although the profile is still unknown.
    accessToken_ = result.accessToken;
    requestProfile();
}

void FacebookManager::requestProfile() {
    const std::string url = issuer_ + "/me?fields=id,name,email&access_token=" + oauth::formEncode(accessToken_);
    // Finished requests are dropped before a new one is added, which keeps the list short; running
    // ones stay so that onDestroy can cancel them.
    std::erase_if(requests_, [](const engine::WebOp& op) { return op->done(); });
    requests_.push_back(engine::web().get(url, [this](const engine::WebResponse& r) { onProfile(r); }));
}

void FacebookManager::onProfile(const engine::WebResponse& response) {
    // An empty answer counts as a failure too. Both restart the browser flow rather than repeat
    // this request, so the next attempt carries a new token.
    if (!response.ok() || response.body.empty()) {
        engine::log().info("[Facebook] the profile request gave no result: signing in again");
        FacebookLoginCall();
        return;
    }
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // and so takes the same exit as an answer without an id.
    const Json me = Json::parse(response.body, nullptr, false);
    if (!me.is_object() || !me.contains("id") || unquoted(me["id"]).empty()) {
        engine::log().warn("[Facebook] the profile answer has no id: sign-in dropped");
        hideLoader();
        return;
    }
    GS* gs = GS::Inst;
    if (!gs) return;
    gs->_myDetail.fb_id = unquoted(me["id"]);
    gs->_myDetail.username = me.contains("name") ? unquoted(me["name"]) : std::string();
    auto& p = engine::prefs();
    // An account that shares no e-mail keeps the one remembered from an earlier sign-in.
    if (me.contains("email")) {
        gs->_myDetail.email = unquoted(me["email"]);
        p.setString("_email", gs->_myDetail.email);
    }
    p.setString("_un", gs->_myDetail.username);
    p.setString("_fid", gs->_myDetail.fb_id);
    // The proof is set first so that it is in place when FacebookLogin runs.
    LoginUI::setProviderProof(GameSession::fb, "accessToken", accessToken_);
    if (LoginUI::Inst) LoginUI::Inst->FacebookLogin();
}

void FacebookManager::FacebookLogOut() {
    if (!IsLoggedIn()) {
        engine::log().info("FacebookLogOut >>>> else >>>> ");
        return;
    }
    // Logging out revokes the token at the issuer; the check below sees the SDK's state change.
    const std::string token = accessToken_;
    std::erase_if(requests_, [](const engine::WebOp& op) { return op->done(); });
    // The callback ignores the response: a failed revocation clears the token as well, so the
    // player is logged out here either way.
    requests_.push_back(engine::web().post(issuer_ + "/revoke", "token=" + oauth::formEncode(token),
                                           "application/x-www-form-urlencoded",
                                           [this](const engine::WebResponse&) { accessToken_.clear(); }));
    // Stops the check of an earlier call, so repeated log-outs leave a single one running.
    cancelInvoke("CheckLogOut");
    invokeRepeating("CheckLogOut", kLogOutCheck, kLogOutCheck, [this] {
        if (IsLoggedIn()) return;
        cancelInvoke("CheckLogOut");
        hideLoader();
        // Zero is GameSession::None, which is what GS::Awake reads back at the next start.
        engine::prefs().setInt("session", 0);
        engine::prefs().save();
        GS::OpenScreenUI("LoginUI");
    });
}
