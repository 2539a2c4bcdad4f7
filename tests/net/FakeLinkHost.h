#pragma once
// The game as the server link sees it, for tests of the link alone: records each step the link
// takes, answers the network questions from plain fields, and lets one reconnection start per drop.
#include <string>
#include <vector>

#include "net/LinkHost.h"

class FakeLinkHost : public net::LinkHost {
  public:
    bool network = true;
    bool reachable = true;
    bool loginScreen = false;
    // Off: the game refuses a reconnection (one is running already).
    bool reconnectAllowed = true;
    std::vector<std::string> steps;
    std::vector<Json> events;

    bool networkAvailable() const override { return network; }
    bool serverReachable() const override { return reachable; }
    void applyConfiguration(Config, std::optional<std::vector<int32_t>>) override {
        steps.push_back("configure");
    }
    void startRememberedSignIn() override { steps.push_back("rememberedSignIn"); }
    void openLoginScreen() override { steps.push_back("loginScreen"); }
    void showLoaderText(const std::string& text) override { steps.push_back("loader " + text); }
    void linkDropped() override {
        steps.push_back("dropped");
        dropped_ = true;
    }
    bool beginReconnect() override {
        if (!dropped_ || !reconnectAllowed) return false;
        dropped_ = false;
        steps.push_back("reconnect");
        return true;
    }
    void reloginStarted() override { steps.push_back("relogin"); }
    bool onLoginScreen() const override { return loginScreen; }
    void signInAgain() override { steps.push_back("signIn"); }
    void reconnectFinished() override { steps.push_back("finished"); }
    std::string encipher(const std::string& plainText) const override { return plainText; }
    std::string decipher(std::string_view cipherText) const override { return std::string(cipherText); }
    void deliverEvent(const Json& envelope) override { events.push_back(envelope); }

  private:
    bool dropped_ = false;
};
