// The global state as the server link sees it: configuration, sign-in, loader text and the
// reconnect flags, each a step the link names.
#include "core/GS.h"
#include "net/NetLog.h"

void GS::applyConfiguration(Config config, std::optional<std::vector<int32_t>> privateWager) {
    if (privateWager) _BetValues = std::move(*privateWager);
    if (showReporter) showReporter(config.FRONTEND_LOG);
    _config = std::move(config);
}

void GS::startRememberedSignIn() {
    if (rememberLogin) rememberLogin();
}

void GS::openLoginScreen() {
    if (openScreen) openScreen("LoginUI");
}

void GS::showLoaderText(const std::string& text) {
    if (showLoadingText) showLoadingText(text);
}

void GS::linkDropped() {
    if (!isReloginCalled) isSocketDisconnect = true;
}

bool GS::beginReconnect() {
    if (!isSocketDisconnect || onceTry) return false;
    onceTry = true;
    isReloginCalled = false;
    return true;
}

void GS::signInAgain() {
    if (loginUser) {
        loginUser();
    } else {
        net::log("[SocketIO] ReLogin: no sign-in wired");
    }
}

void GS::reconnectFinished() {
    onceTry = false;
    isSocketDisconnect = false;
    isReloginCalled = false;
}
