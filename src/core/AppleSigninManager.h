#pragma once
// Sign in with Apple on the desktop: OpenID Connect through OAuthFlow against the configured
// issuer stands in for the platform's sign-in. Present (Inst set) only when the build names the
// service, so the login screen offers it only then.
#include <string>

#include "core/BrowserSignIn.h"

class AppleSigninManager : public BrowserSignIn {
  public:
    static AppleSigninManager* Inst;
    // The login screen's indicator for Apple waits this long; the browser's answer no longer.
    static constexpr double kTimeLimit = 60;

    // Nothing when the build names no Apple service.
    static AppleSigninManager* Create(engine::Node* parent, const BuildSettings& build);

    void signInWithApple();

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void OnLogin(const OAuthResult& result);

    std::string serviceId_;
};
