#pragma once
// The login screen with its four sign-in buttons (two by two, each with its provider's mark), the
// start-up cover with the game's wordmark, the login request for each
// sign-in kind, the remembered sign-in, and the server's answers about the session: the login
// answer, "UC", "multiLogin" and "userLogout".
#include <array>
#include <string>
#include <vector>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Label.h"

struct LoginAnswer;

class LoginUI : public engine::Behaviour {
  public:
    static LoginUI* Inst;

    // The template: the login screen under `screens`, its start-up cover under `cover` (a layer
    // above every screen).
    static LoginUI* Create(engine::Node* screens, engine::Node* cover);

    // The start-up cover; hidden when the login screen opens or a login answer arrives.
    engine::Node* splashUI = nullptr;

    void OnUIBtnCLick(const std::string& code);
    void GuestLogin();
    void FacebookLogin();
    void GmailLogin();
    void AppleLogin();
    // The login request for the stored sign-in kind.
    void LoginUser();
    // Waits for the connection, then signs in again or opens the login screen.
    void RememberLogin();
    void LoadSuccessDashboard();
    void OpenLoginUI(const std::string& screen);
    // The sign-in choices' captions from the catalogue's `login` section.
    void OnGameLocalization(GameLanguage language);

    // The "GAME_LOGIN" payload for a kind, built from the remembered identities.
    Json loginPayload(GameSession kind) const;

    // What the provider just issued (an access or ID token), sent once with the next login request
    // of that kind under `key` so the server can check the identity; held in memory only.
    static void setProviderProof(GameSession kind, std::string key, std::string value);

  protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    engine::Routine waitThenSignIn();
    // The login answer: read into a record, then applied (nothing applied when it cannot be read).
    void onLoginAnswer(const Json& envelope);
    void applyLoginAnswer(const LoginAnswer& answer);
    // The session kind and, for a provider, the identity its next remembered sign-in sends.
    void rememberIdentity(GameSession kind);
    void onChips(const Json& envelope);
    void onForcedLogout(const Json& envelope);
    void onErrorEnvelope(const std::string& eventName);
    void appendDeviceFields(Json& payload) const;
    void sendLogin(GameSession kind);

    engine::Signal<std::string>::Id screenSub_ = 0;
    engine::Signal<GameLanguage>::Id languageSub_ = 0;
    // Guest, Facebook, Google, Apple.
    std::array<engine::Label*, 4> captions_{};
    engine::Signal<>::Id backSub_ = 0;
    std::vector<GS::HandlerId> handlerIds_;
};
