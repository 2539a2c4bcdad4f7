#pragma once
// What the three provider sign-ins share: the browser flow, the provider's client at the build's
// identity service, and the per-frame poll that takes the browser's answer.
#include <string>

#include "core/OAuthFlow.h"
#include "engine/Engine.h"
#include "net/BuildSettings.h"

class BrowserSignIn : public engine::Behaviour {
  public:
    OAuthFlow& flow() { return flow_; }

  protected:
    // `provider` is the identity service's path for it ("fb", "google", "apple"); an empty issuer
    // in the build leaves issuer_ empty.
    void configure(const BuildSettings& build, const char* provider, const std::string& clientId,
                   const std::string& scope);
    void update(double) override { flow_.poll(); }

    OAuthFlow flow_;
    OAuthClient client_;
    std::string issuer_;
};
