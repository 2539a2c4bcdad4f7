/*
 * Builds the login screen and the start-up cover, sends GAME_LOGIN requests and applies their
 * answers to GS. A request starts from a button, a provider's finished flow, the remembered
 * session or a reconnect, and all of them meet in sendLogin. The answer returns through the
 * handler registered in awake, fills the player's details and preferences, and opens the
 * dashboard. The preferences close the circle: rememberIdentity writes the names that loginPayload
 * reads for the next sign-in.
 */
#include "core/LoginUI.h"

#include <cctype>

#include "core/AlertUI.h"
#include "core/LoginAnswer.h"
#include "core/NetworkPreLoader.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/ToastHelper.h"
#include "core/UiBuild.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "net/SocketHandler.h"

LoginUI* LoginUI::Inst = nullptr;

namespace {

// One provider's token on its way from the finished flow to the next GAME_LOGIN; key is the
// payload field it will travel under.
struct ProviderProof {
    GameSession kind = GameSession::None;
    std::string key, value;
};

// A single slot outside the component, so setProviderProof works even when no LoginUI exists. A
// second proof replaces the first.
ProviderProof& pendingProof() {
    static ProviderProof proof;
    return proof;
}

engine::Preferences& prefs() {
    return engine::prefs();
}

bool connectionUp() {
    return SocketHandler::Inst && SocketHandler::Inst->isSocketConnected();
}

}  // namespace

namespace {

// The game's name as its wordmark, the same in every language: the product's name in capitals.
engine::Label* wordmark(engine::Node* parent, float y) {
    std::string name = engine::phone().productName();
    // The cast matters: toupper on a negative char is undefined behaviour. Letters are changed
    // byte by byte, so this suits single-byte characters only.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    engine::Label* mark = ui::label(parent, "Wordmark", name, {0, y, 0}, {900, 84}, style::kFontDisplay);
    mark->setColor(style::color(style::kTextGold));
    return mark;
}

// A sign-in choice: the provider's mark at the left, the caption in the room beside it.
engine::Label* signInButton(engine::Node* parent, const char* name, const char* mark, engine::Vec3 at,
                            std::function<void()> onClick) {
    constexpr engine::Vec2 kSize{460, 84};
    constexpr float kMark = 56, kMarkInset = 14;
    engine::Button* b = ui::button(parent, name, "", at, kSize, std::move(onClick));
    // Positions count from the button's centre. The mark's centre is at -230 + 14 + 28 = -188,
    // which leaves 14 units at its left edge. It ignores the pointer so that a press there still
    // lands on the button.
    ui::image(b->node(), "Mark", mark, {-kSize.x / 2 + kMarkInset + kMark / 2, 0, 0}, {kMark, kMark})
        ->setRaycastTarget(false);
    // The mark with its two insets takes 84 units, so the caption runs from -146 to 230 minus the
    // right padding; the centre and width below are worked out from those two edges.
    const float left = kMarkInset * 2 + kMark, right = style::kCaptionPadding;
    // The caption starts empty and is returned so that OnGameLocalization can fill it in the
    // current language.
    return ui::label(b->node(), "Caption", "", {(left - right) / 2, 0, 0}, {kSize.x - left - right, kSize.y},
                     style::kFontButton);
}

}  // namespace

LoginUI* LoginUI::Create(engine::Node* screens, engine::Node* cover) {
    auto* root = ui::node(screens, "LoginUI", {0, 0, 0}, ui::kCanvasSize);
    auto* login = root->addComponent<LoginUI>();
    ui::backdrop(root, "Background", "ui/loginBackground", style::color(style::kBackdropTint));
    ui::image(root, "Logo", "icon/gameIcon", {0, 200, 0}, {176, 176});
    wordmark(root, 62);
    // Only the pointer to the code is captured, so it must be a string that outlives the button,
    // as the literals below do.
    const auto click = [login](const char* code) { return [login, code] { login->OnUIBtnCLick(code); }; };
    // Two by two, the guest's quick start first and in gold; 24 units between the columns and rows.
    constexpr float kColumn = 242, kTopRow = -80, kBottomRow = -188;
    // The order in captions_ is tied to the text list in OnGameLocalization: guest, Facebook,
    // Google, Apple. The spacing comes from the button size: 2 * 242 - 460 = 24 across and 188 -
    // 80 - 84 = 24 down.
    login->captions_[0] = signInButton(root, "GuestBtn", "marks/guest", {-kColumn, kTopRow, 0}, click("guest"));
    // Found by node name, so renaming the guest button above means renaming it here as well.
    ui::primary(root->findChild("GuestBtn")->getComponent<engine::Button>());
    login->captions_[1] =
        signInButton(root, "FacebookBtn", "marks/facebook", {kColumn, kTopRow, 0}, click("facebook"));
    login->captions_[2] = signInButton(root, "GoogleBtn", "marks/google", {-kColumn, kBottomRow, 0}, click("google"));
    login->captions_[3] = signInButton(root, "AppleBtn", "marks/apple", {kColumn, kBottomRow, 0}, click("apple"));
    ui::show(root, false);

    // The cover: the icon and the wordmark; the start-up loader shows its texts below them.
    login->splashUI = ui::backdrop(cover, "splashUI", "ui/splash", style::color(style::kBackdropTint))
                          ->node();
    ui::image(login->splashUI, "Logo", "icon/gameIcon", {0, 110, 0}, {260, 260});
    wordmark(login->splashUI, -90);
    return login;
}

void LoginUI::OnGameLocalization(GameLanguage) {
    if (!GS::Inst) return;
    const loc::login& texts = GS::Inst->_localData.login;
    const std::string* const shown[] = {&texts.PlayasGuest, &texts.SigninwithFacebook, &texts.SigninwithGoogle,
                                        &texts.SigninwithApple};
    // Each caption takes the text at the same index, so a new button needs an entry in both lists.
    for (size_t i = 0; i < captions_.size(); ++i) captions_[i]->setText(*shown[i]);
}

// The hooks and event handlers are tied to the component's whole life, not to its being enabled,
// because answers and reconnects also arrive while another screen is open. GS must exist by now;
// without it nothing is wired.
void LoginUI::awake() {
    Inst = this;
    GS* gs = GS::Inst;
    if (!gs) return;
    gs->loginUser = [this] { LoginUser(); };
    gs->rememberLogin = [this] { RememberLogin(); };
    gs->onErrorEnvelope = [this](const std::string& name, const std::string&) { onErrorEnvelope(name); };
    handlerIds_.push_back(gs->registerHandler("GAME_LOGIN", [this](const Json& e) { onLoginAnswer(e); }));
    handlerIds_.push_back(gs->registerHandler("UC", [this](const Json& e) { onChips(e); }));
    handlerIds_.push_back(gs->registerHandler("multiLogin", [this](const Json& e) { onForcedLogout(e); }));
    handlerIds_.push_back(gs->registerHandler("userLogout", [this](const Json& e) { onForcedLogout(e); }));
}

void LoginUI::start() {
    if (!GS::Inst) return;
    GS::Inst->isFromSplash = true;
    // Gives the captions their first text; later changes come through the language signal.
    OnGameLocalization(GS::Inst->gameLanguage);
}

void LoginUI::onEnable() {
    GS* gs = GS::Inst;
    if (!gs) return;
    // Zero marks a signal as not connected, so a repeated onEnable does not subscribe twice and
    // open or translate the screen twice.
    if (screenSub_ == 0) screenSub_ = gs->OnOpenUI.connect([this](const std::string& s) { OpenLoginUI(s); });
    if (languageSub_ == 0)
        languageSub_ = gs->OnUpdateLangauge.connect([this](GameLanguage l) { OnGameLocalization(l); });
    if (backSub_ == 0)
        if (auto* e = engine::Engine::current())
            backSub_ = e->input().onBack.connect([] {
                // The back signal is shared by the whole game, so the exit question is asked only
                // while login is the current state.
                if (GS::Inst && GS::Inst->currentState == UIState::Login && AlertUI::Inst)
                    AlertUI::Inst->InitExitAlert();
            });
}

void LoginUI::onDisable() {
    if (GS::Inst && screenSub_ != 0) GS::Inst->OnOpenUI.disconnect(screenSub_);
    // The id is reset even when GS is already gone, which makes a second call harmless; onDestroy
    // relies on that.
    screenSub_ = 0;
    if (GS::Inst && languageSub_ != 0) GS::Inst->OnUpdateLangauge.disconnect(languageSub_);
    languageSub_ = 0;
    if (auto* e = engine::Engine::current(); e && backSub_ != 0) e->input().onBack.disconnect(backSub_);
    backSub_ = 0;
}

void LoginUI::onDestroy() {
    onDisable();
    // These callbacks hold a raw pointer to this component. Any left behind would be called on a
    // destroyed object at the next event or reconnect.
    if (GS* gs = GS::Inst) {
        for (auto id : handlerIds_) gs->unregisterHandler(id);
        gs->loginUser = nullptr;
        gs->rememberLogin = nullptr;
        gs->onErrorEnvelope = nullptr;
    }
    handlerIds_.clear();
    if (Inst == this) Inst = nullptr;
}

void LoginUI::OpenLoginUI(const std::string& screen) {
    // Opening this screen also ends the cover. Another screen's name hides only the login screen;
    // on a successful sign-in applyLoginAnswer takes the cover down itself.
    if (screen == "LoginUI") {
        ui::show(splashUI, false);
        if (GS::Inst) GS::Inst->currentState = UIState::Login;
        ui::show(node(), true);
    } else {
        ui::show(node(), false);
    }
}

void LoginUI::OnUIBtnCLick(const std::string& code) {
    GS* gs = GS::Inst;
    if (!gs) return;
    gs->PlaySFX(0);
    if (code == "guest") {
        // Raised before the request goes out; the router lowers it when an answer comes, error or
        // not.
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(1000, "");
        GuestLogin();
    } else if (code == "facebook") {
        // The Facebook flow shows the loading indicator itself.
        gs->hooks.FacebookLoginCall();
    } else if (code == "google") {
        if (!gs->hooks.GoogleSignIn) return gs->hooks.GoogleSignIn();  // logs that it is not wired
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(1000, "");
        gs->hooks.GoogleSignIn();
    } else if (code == "apple") {
        // Tested before the indicator is raised, so an unsupported platform shows only the toast
        // and leaves no indicator waiting.
        if (!gs->hooks.signInWithApple) {
            ToastHelper::ShowToast("Unsupported Platform!", 2);
            return;
        }
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(60, "");
        gs->hooks.signInWithApple();
    }
}

// Every kind of sign-in carries these fields. Without GS the device values are sent as empty
// strings rather than left out.
void LoginUI::appendDeviceFields(Json& payload) const {
    GS* gs = GS::Inst;
    const std::string device = gs ? gs->deviceUniqueIdentifier() : std::string();
    const std::string version = engine::phone().appVersion();
    payload["det"] = gs ? gs->_deviceType : std::string();
    payload["DeviceId"] = device;
    payload["SerialNumber"] = device;
    payload["av"] = version;
    payload["iv"] = version;
    payload["firebaseTokenId"] = gs ? gs->firebaseTokenId : std::string();
}

// Builds the request from stored preferences alone, so a remembered sign-in needs no new provider
// flow. "ult" tells the server the kind and comes back in the answer, where it sets the session.
Json LoginUI::loginPayload(GameSession kind) const {
    auto& p = prefs();
    Json payload = Json::object();
    switch (kind) {
        case GameSession::fb:
            payload["un"] = p.getString("_un");
            payload["ue"] = p.getString("_email");
            payload["fid"] = p.getString("_fid");
            payload["ult"] = "fb";
            break;
        case GameSession::gmail:
            payload["gid"] = p.getString("gid");
            payload["un"] = p.getString("gun");
            payload["ue"] = p.getString("gemail");
            payload["pp"] = p.getString("gpp");
            payload["ult"] = "gmail";
            break;
        case GameSession::apple:
            payload["aid"] = p.getString("apple_id");
            payload["un"] = p.getString("apple_un");
            payload["ue"] = p.getString("apple_email");
            payload["ult"] = "apple";
            break;
        // A player with no remembered session is sent as a guest.
        case GameSession::None:
        case GameSession::Guest:
            payload["un"] = "Guest";
            payload["ue"] = "EN";
            payload["ult"] = "guest";
            break;
    }
    appendDeviceFields(payload);
    return payload;
}

void LoginUI::setProviderProof(GameSession kind, std::string key, std::string value) {
    pendingProof() = {kind, std::move(key), std::move(value)};
}

void LoginUI::sendLogin(GameSession kind) {
    if (!GS::Inst) return;
    Json payload = loginPayload(kind);
    ProviderProof& proof = pendingProof();
    // The proof goes along only when its kind matches. If Google left one but the player then
    // chose guest, it is not attached.
    if (proof.kind == kind && kind != GameSession::Guest && !proof.value.empty()) payload[proof.key] = proof.value;
    // Cleared whether it was used or not, so a proof serves at most one request and cannot turn up
    // in a later sign-in.
    proof = {};
    GS::Inst->SocketHandler_OnSocketEmit("GAME_LOGIN", payload);
}

void LoginUI::GuestLogin() {
    sendLogin(GameSession::Guest);
}

void LoginUI::FacebookLogin() {
    sendLogin(GameSession::fb);
}

void LoginUI::GmailLogin() {
    sendLogin(GameSession::gmail);
}

void LoginUI::AppleLogin() {
    sendLogin(GameSession::apple);
}

// The way back in after a reconnect as well as at start-up: it repeats the sign-in of the current
// session kind, and None goes as a guest.
void LoginUI::LoginUser() {
    if (!GS::Inst) return;
    switch (GS::Inst->session) {
        case GameSession::fb:
            FacebookLogin();
            break;
        case GameSession::gmail:
            GmailLogin();
            break;
        case GameSession::apple:
            AppleLogin();
            break;
        case GameSession::Guest:
        case GameSession::None:
            GuestLogin();
            break;
    }
}

// The wait runs as a routine, so this returns at once and the sign-in follows when the link is up.
void LoginUI::RememberLogin() {
    startRoutine(waitThenSignIn());
}

engine::Routine LoginUI::waitThenSignIn() {
    // A condition, not a poll: the step that delivers "open" resumes it, so the sign-in leaves at once.
    // NOTE: GCC 12 destroys a lambda made inside a co_await expression twice; it is made first.
    auto connected = engine::waitUntil([] { return connectionUp(); });
    co_await connected;
    // Only a player who signed in before goes straight on. Otherwise the login screen opens, and
    // opening it removes the cover.
    if (GS::Inst && GS::Inst->session != GameSession::None) {
        LoginUser();  // the cover stays until the answer
    } else {
        GS::OpenScreenUI("LoginUI");
    }
}

void LoginUI::LoadSuccessDashboard() {
    // NOTE: a rejoin started by the same answer keeps the indicator up until its "RJT" arrives.
    if (PreLoader::Inst && GS::Inst && !GS::Inst->isRejoin) PreLoader::Inst->DisablePreloader();
    GS::OpenScreenUI("Dashboard");
}

void LoginUI::onLoginAnswer(const Json& envelope) {
    if (!GS::Inst) return;
    // An unreadable answer is dropped before anything is applied, so the current token and player
    // details stay as they were.
    if (auto answer = LoginAnswer::read(envelope)) {
        applyLoginAnswer(*answer);
    } else {
        engine::log().info("[Login] GAME_LOGIN dropped: \"data\" is not an object");
    }
}

void LoginUI::applyLoginAnswer(const LoginAnswer& a) {
    GS* gs = GS::Inst;
    ui::show(splashUI, false);
    // The reconnect counts as finished only here, once the sign-in is answered; clearing these
    // flags lets a later drop start a new attempt.
    gs->reconnectFinished();
    // Set before anything is sent below, because each outgoing envelope carries this token and the
    // rejoin request needs the new one.
    gs->_tmpToken = a.token;

    PlayerDetail& me = gs->_myDetail;
    me._id = a._id;
    me.username = a.userName;
    me.email = a.email;
    me.chips = a.chips;
    me.profilePicUrl = a.pp;
    me.fb_id = a.fid;
    gs->referalCode = a.referralCode;
    gs->isNew = a.isNew;
    gs->levelBonus = LevelBonus{a.level, a.xp, 0};
    gs->hooks.StartCollectChipTimer(a.remainTimer);
    // The values are only stored here; the bonus window waits until the dashboard is open at the
    // end.
    if (a.bonus) {
        gs->isDailyBonus = true;
        gs->total_chips = a.bonus->total_chips;
        gs->bonus_index = a.bonus->bonus_index;
        gs->DAY_BONUS = a.bonus->day_bonus;
        gs->DAY = a.bonus->day;
    }
    gs->PurchasedAvatarList = a.avatars;

    // Must follow the filling of _myDetail, since it saves the name, email and picture from there.
    rememberIdentity(a.session);
    gs->gameLanguage = a.language;
    gs->UpdateLanguage(gs->gameLanguage);

    if (!a.tbid.empty()) {
        gs->isFromSplash = false;
        // Raised before LoadSuccessDashboard, which would otherwise take down the indicator raised
        // here. The router has already handled this event's own indicator step, so from now on the
        // flag holds until "RJT" arrives.
        gs->isRejoin = true;
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(1000, "");
        // Goes out under the same name the router waits for in the reply.
        gs->SocketHandler_OnSocketEmit("RJT", Json{{"_id", me._id}, {"tbid", a.tbid}});
    }

    // Runs after the player's details are in place, so the dashboard is given the new values.
    gs->hooks.DashboardDataUI();
    LoadSuccessDashboard();
    if (gs->isDailyBonus) gs->hooks.OpenDailyBonus();
}

// Writes the server's version of the player under the keys loginPayload reads, so the next sign-in
// sends those and not the provider's. The Google and Apple ids are not rewritten, because the
// answer's record does not hold them; a guest saves only the session kind.
void LoginUI::rememberIdentity(GameSession kind) {
    GS* gs = GS::Inst;
    auto& p = prefs();
    gs->session = kind;
    // Saved as a number, so reordering GameSession would change the meaning of sessions already
    // stored on players' devices.
    p.setInt("session", static_cast<int>(kind));
    const PlayerDetail& me = gs->_myDetail;
    if (kind == GameSession::apple) {
        p.setString("apple_un", me.username);
        p.setString("apple_email", me.email);
    } else if (kind == GameSession::gmail) {
        p.setString("gun", me.username);
        p.setString("gemail", me.email);
        p.setString("gpp", me.profilePicUrl);
    } else if (kind == GameSession::fb) {
        p.setString("_un", me.username);
        p.setString("_email", me.email);
        p.setString("_fid", me.fb_id);
    }
}

void LoginUI::onChips(const Json& envelope) {
    GS* gs = GS::Inst;
    if (!gs) return;
    // The router has already made sure the envelope contains "data". A missing "chips" reads as 0
    // and replaces the balance shown.
    gs->_myDetail.chips = GS::checkDOUBLEParseAndGetValue(envelope["data"], "chips", 0);
    gs->hooks.DashboardDataUI();
}

// Serves both "multiLogin" and "userLogout". The alert's text lies beside "data" in the envelope,
// and a missing one gives an empty message.
void LoginUI::onForcedLogout(const Json& envelope) {
    GS* gs = GS::Inst;
    if (!gs) return;
    if (AlertUI::Inst) AlertUI::Inst->InitAlert(GS::checkSTRINGParseAndGetValue(envelope, "message", ""));
    gs->hooks.CloseSettings();
    GS::OpenScreenUI("LoginUI");
    if (NetworkPreLoader::Inst) NetworkPreLoader::Inst->TemporaryHideIcon();
    prefs().save();
    // Closed last, after the login screen is open and the preferences are saved.
    if (SocketHandler::Inst && SocketHandler::Inst->socket) SocketHandler::Inst->socket->close();
}

void LoginUI::onErrorEnvelope(const std::string& eventName) {
    // A remembered sign-in the server refused: the alert shows over the cover, and once it is
    // dismissed the login screen opens, so the player is never left behind the cover.
    if (eventName != "GAME_LOGIN" || !ui::shown(splashUI) || !AlertUI::Inst) return;
    // The router raised the alert just before calling this, so there is one whose closing can be
    // waited for.
    AlertUI::Inst->whenClosed([] { GS::OpenScreenUI("LoginUI"); });
}
