#pragma once
// What the server link asks of the game, owned by the link so that net/ includes nothing above
// it. The global state implements it over its own fields; tests of the link use a small fake.
//
// Decisions:
// - The three reconnect flags stay the game's (screens read them); the link changes them only
//   through the operations below, which name the steps of a reconnection.
// - Kept small on purpose: one call per thing the link needs, no screen names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Config.h"
#include "net/Json.h"

namespace net {

class LinkHost {
  public:
    virtual ~LinkHost() = default;

    // The phone reports some network.
    virtual bool networkAvailable() const = 0;
    // The last reachability probe succeeded.
    virtual bool serverReachable() const = 0;

    // A configuration object arrived: its record, the private stake ladder when it has one.
    virtual void applyConfiguration(Config config, std::optional<std::vector<int32_t>> privateWager) = 0;
    // The sign-in the player chose last time, after the configuration (LoginUI.RememberLogin).
    virtual void startRememberedSignIn() = 0;
    // Direct mode skips the configuration and opens the login screen.
    virtual void openLoginScreen() = 0;
    // The loading indicator's text while the configuration is retried.
    virtual void showLoaderText(const std::string& text) = 0;

    // --- reconnection ---
    // The transport closed or failed; ignored while a re-login is already running.
    virtual void linkDropped() = 0;
    // True once per drop: the reconnection starts now (no second one until it ends).
    virtual bool beginReconnect() = 0;
    // The socket is back; the re-login is sent.
    virtual void reloginStarted() = 0;
    // The login screen is open (a re-login would have nobody to answer).
    virtual bool onLoginScreen() const = 0;
    // Sign in again as the player is signed in (LoginUI.LoginUser).
    virtual void signInAgain() = 0;
    // The reconnection is over without a re-login; the next drop starts a new one.
    virtual void reconnectFinished() = 0;

    // AES-CBC with the build's key; throw std::exception when the text cannot be (de)ciphered.
    virtual std::string encipher(const std::string& plainText) const = 0;
    virtual std::string decipher(std::string_view cipherText) const = 0;

    // One server event envelope, already deciphered and parsed.
    virtual void deliverEvent(const Json& envelope) = 0;
};

}  // namespace net
