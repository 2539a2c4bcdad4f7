#pragma once
// Facebook sign-in on the desktop: the browser flow of OAuthFlow against the configured issuer
// stands in for the SDK's login; its "me" profile request is the Graph request. Exists once for
// the whole run, reached through Inst.
#include <string>
#include <vector>

#include "core/BrowserSignIn.h"

class FacebookManager : public BrowserSignIn {
  public:
    static FacebookManager* Inst;
    static constexpr double kLogOutCheck = 0.1;

    static FacebookManager* Create(engine::Node* parent, const BuildSettings& build);

    std::vector<std::string> perms{"public_profile", "email"};

    void FacebookLoginCall();
    void FacebookLogOut();
    // The SDK's "is logged in": an access token is held.
    bool IsLoggedIn() const { return !accessToken_.empty(); }
    bool IsInitialized() const { return initialised_; }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void onLogin(const OAuthResult& result);
    void requestProfile();
    void onProfile(const engine::WebResponse& response);

    std::string accessToken_;
    bool initialised_ = false;
    std::vector<engine::WebOp> requests_;  // cancelled with the manager
};
