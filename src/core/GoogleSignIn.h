#pragma once
// Google sign-in on the desktop: OpenID Connect through OAuthFlow against the configured issuer
// stands in for the SDK; the user comes from the ID token's claims. Exists once for the whole run,
// reached through Inst.
#include <deque>
#include <string>

#include "core/BrowserSignIn.h"

class GoogleSignIn : public BrowserSignIn {
  public:
    static GoogleSignIn* Inst;
    static constexpr size_t kStatusLines = 5;

    struct Configuration {
        std::string WebClientId;
        bool RequestIdToken = true;
        bool RequestEmail = true;
        bool UseGameSignIn = false;
    };

    static GoogleSignIn* Create(engine::Node* parent, const BuildSettings& build);

    std::string webClientId;
    Configuration configuration;
    bool signedIn = false;

    void SignIn();
    void SignOut();
    // The last five status lines, newest last.
    const std::deque<std::string>& statusLines() const { return status_; }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void AddStatusText(const std::string& line);
    void OnAuthenticationFinished(const OAuthResult& result);

    std::deque<std::string> status_;
};
