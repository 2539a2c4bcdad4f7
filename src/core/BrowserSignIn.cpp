/*
 * Derives a provider's authorize and token addresses from the selected server's issuer, ready for
 * the flow a subclass starts.
 */
#include "core/BrowserSignIn.h"

void BrowserSignIn::configure(const BuildSettings& build, const char* provider, const std::string& clientId,
                              const std::string& scope) {
    const std::string& base = build._identityIssuers[static_cast<size_t>(build._server)];
    issuer_ = base.empty() ? std::string() : base + "/" + provider;
    client_ = {issuer_ + "/authorize", issuer_ + "/token", clientId, scope};
}
