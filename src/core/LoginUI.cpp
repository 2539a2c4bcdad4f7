#include "core/LoginUI.h"

#include <charconv>

#include "core/AlertUI.h"
#include "core/NetworkPreLoader.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/ToastHelper.h"
#include "core/UiBuild.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "net/JsonText.h"
#include "net/SocketHandler.h"

LoginUI* LoginUI::Inst = nullptr;

namespace {

engine::Preferences& prefs() {
    return engine::prefs();
}

bool connectionUp() {
    return SocketHandler::Inst && SocketHandler::Inst->isSocketConnected();
}

// A plain run of decimal digits that fits an int32; anything else cannot be read.
std::optional<int32_t> avatarNumber(const Json& element) {
    const std::string text = net::compactText(element);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

LoginUI* LoginUI::Create(engine::Node* screens, engine::Node* cover) {
    auto* root = ui::node(screens, "LoginUI", {0, 0, 0}, ui::kCanvasSize);
    auto* login = root->addComponent<LoginUI>();
    ui::image(root, "Background", "ui/loginBackground", {0, 0, 0}, ui::kCanvasSize,
              style::color(style::kBackdropTint));
    ui::image(root, "Logo", "icon/gameIcon", {0, 180, 0}, {240, 240});
    const auto click = [login](const char* code) { return [login, code] { login->OnUIBtnCLick(code); }; };
    const engine::Vec2 size{300, 84};
    auto caption = [](engine::Button* b, const char* text) {
        b->node()->findChild("Caption")->getComponent<engine::Label>()->setText(text);
    };
    caption(ui::button(root, "GuestBtn", "Caption", {-330, -120, 0}, size, click("guest")), "Play as Guest");
    caption(ui::button(root, "FacebookBtn", "Caption", {0, -120, 0}, size, click("facebook")), "Facebook");
    caption(ui::button(root, "GoogleBtn", "Caption", {330, -120, 0}, size, click("google")), "Google");
    caption(ui::button(root, "AppleBtn", "Caption", {0, -240, 0}, size, click("apple")),
            "Sign in with Apple");
    ui::show(root, false);

    login->splashUI = ui::image(cover, "splashUI", "ui/splash", {0, 0, 0}, ui::kCanvasSize,
                                style::color(style::kBackdropTint))
                          ->node();
    ui::image(login->splashUI, "Logo", "icon/gameIcon", {0, 60, 0}, {300, 300});
    return login;
}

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
    if (GS::Inst) GS::Inst->isFromSplash = true;
}

void LoginUI::onEnable() {
    GS* gs = GS::Inst;
    if (!gs) return;
    if (screenSub_ == 0) screenSub_ = gs->OnOpenUI.connect([this](const std::string& s) { OpenLoginUI(s); });
    if (backSub_ == 0)
        if (auto* e = engine::Engine::current())
            backSub_ = e->input().onBack.connect([] {
                if (GS::Inst && GS::Inst->currentState == UIState::Login && AlertUI::Inst)
                    AlertUI::Inst->InitExitAlert();
            });
}

void LoginUI::onDisable() {
    if (GS::Inst && screenSub_ != 0) GS::Inst->OnOpenUI.disconnect(screenSub_);
    screenSub_ = 0;
    if (auto* e = engine::Engine::current(); e && backSub_ != 0) e->input().onBack.disconnect(backSub_);
    backSub_ = 0;
}

void LoginUI::onDestroy() {
    onDisable();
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
        if (!gs->hooks.signInWithApple) {
            ToastHelper::ShowToast("Unsupported Platform!", 2);
            return;
        }
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(60, "");
        gs->hooks.signInWithApple();
    }
}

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

void LoginUI::GuestLogin() {
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit("GAME_LOGIN", loginPayload(GameSession::Guest));
}

void LoginUI::FacebookLogin() {
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit("GAME_LOGIN", loginPayload(GameSession::fb));
}

void LoginUI::GmailLogin() {
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit("GAME_LOGIN", loginPayload(GameSession::gmail));
}

void LoginUI::AppleLogin() {
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit("GAME_LOGIN", loginPayload(GameSession::apple));
}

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

void LoginUI::RememberLogin() {
    startRoutine(waitThenSignIn());
}

engine::Routine LoginUI::waitThenSignIn() {
    while (!connectionUp()) co_await engine::waitRealtime(0.1);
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
    GS* gs = GS::Inst;
    if (!gs) return;
    const Json& data = envelope["data"];
    // A login answer without its record is unusable: applying it would sign the player in as
    // nobody and throw away the token every later request needs.
    if (!data.is_object()) {
        engine::log().info("[Login] GAME_LOGIN dropped: \"data\" is not an object");
        return;
    }
    auto& p = prefs();

    ui::show(splashUI, false);
    gs->isSocketDisconnect = false;
    gs->onceTry = false;
    gs->isReloginCalled = false;

    gs->_tmpToken = GS::checkSTRINGParseAndGetValue(envelope, "token", "");

    gs->_myDetail._id = GS::checkSTRINGParseAndGetValue(data, "_id", "");
    gs->_myDetail.username = GS::checkSTRINGParseAndGetValue(data, "userName", "");
    gs->_myDetail.email = GS::checkSTRINGParseAndGetValue(data, "email", "");
    gs->_myDetail.chips = GS::checkDOUBLEParseAndGetValue(data, "chips", 0);
    gs->_myDetail.profilePicUrl = GS::checkSTRINGParseAndGetValue(data, "pp", "");
    gs->_myDetail.fb_id = GS::checkSTRINGParseAndGetValue(data, "fid", "");
    gs->referalCode = GS::checkSTRINGParseAndGetValue(data, "referralCode", "");
    gs->isNew = GS::checkBOOLParseAndGetValue(data, "new", false);

    gs->levelBonus = LevelBonus{GS::checkINTParseAndGetValue(data, "level", 0),
                                GS::checkINTParseAndGetValue(data, "xp", 0), 0};

    gs->hooks.StartCollectChipTimer(GS::checkINTParseAndGetValue(data, "remainTimer", 0));

    if (data.is_object() && data.contains("bonus")) {
        gs->isDailyBonus = true;
        const Json& bonus = data["bonus"];
        gs->total_chips = GS::checkDOUBLEParseAndGetValue(bonus, "total_chips", 0);
        gs->bonus_index = GS::checkINTParseAndGetValue(bonus, "bonus_index", 0);
        gs->DAY_BONUS = GS::checkDOUBLEParseAndGetValue(bonus, "day_bonus", 0);
        gs->DAY = GS::checkDOUBLEParseAndGetValue(bonus, "day", 0);
    }

    gs->PurchasedAvatarList.clear();
    if (data.is_object() && data.contains("avatars") && !data["avatars"].is_array()) {
        engine::log().warn("[Login] \"avatars\" is not a list: " + net::compactText(data["avatars"]));
    } else if (data.is_object() && data.contains("avatars")) {
        for (const auto& element : data["avatars"]) {
            if (auto n = avatarNumber(element)) {
                gs->PurchasedAvatarList.push_back(*n);
            } else {
                engine::log().warn("[Login] avatar element skipped: " + net::compactText(element));
            }
        }
    }

    const std::string ult = GS::checkSTRINGParseAndGetValue(data, "ult", "guest");
    const GameSession kind = ult == "fb"      ? GameSession::fb
                             : ult == "gmail" ? GameSession::gmail
                             : ult == "apple" ? GameSession::apple
                                              : GameSession::Guest;
    gs->session = kind;
    p.setInt("session", static_cast<int>(kind));
    const auto& me = gs->_myDetail;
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

    const std::string lang = GS::checkSTRINGParseAndGetValue(data, "lang", "en");
    gs->gameLanguage = lang == "en"   ? GameLanguage::English
                       : lang == "pa" ? GameLanguage::Panjabi
                                      : GameLanguage::Hindi;
    gs->UpdateLanguage(gs->gameLanguage);

    if (data.is_object() && data.contains("tbid")) {
        const std::string tbid = GS::checkSTRINGParseAndGetValue(data, "tbid", "");
        if (!tbid.empty()) {
            gs->isFromSplash = false;
            gs->isRejoin = true;
            if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(1000, "");
            gs->SocketHandler_OnSocketEmit("RJT", Json{{"_id", me._id}, {"tbid", tbid}});
        }
    }

    gs->hooks.DashboardDataUI();
    LoadSuccessDashboard();
    if (gs->isDailyBonus) gs->hooks.OpenDailyBonus();
}

void LoginUI::onChips(const Json& envelope) {
    GS* gs = GS::Inst;
    if (!gs) return;
    gs->_myDetail.chips = GS::checkDOUBLEParseAndGetValue(envelope["data"], "chips", 0);
    gs->hooks.DashboardDataUI();
}

void LoginUI::onForcedLogout(const Json& envelope) {
    GS* gs = GS::Inst;
    if (!gs) return;
    if (AlertUI::Inst) AlertUI::Inst->InitAlert(GS::checkSTRINGParseAndGetValue(envelope, "message", ""));
    gs->hooks.CloseSettings();
    GS::OpenScreenUI("LoginUI");
    if (NetworkPreLoader::Inst) NetworkPreLoader::Inst->TemporaryHideIcon();
    prefs().save();
    if (SocketHandler::Inst && SocketHandler::Inst->socket) SocketHandler::Inst->socket->close();
}

void LoginUI::onErrorEnvelope(const std::string& eventName) {
    // A remembered sign-in the server refused: the alert shows over the cover, and once it is
    // dismissed the login screen opens, so the player is never left behind the cover.
    if (eventName != "GAME_LOGIN" || !ui::shown(splashUI) || !AlertUI::Inst) return;
    AlertUI::Inst->whenClosed([] { GS::OpenScreenUI("LoginUI"); });
}
