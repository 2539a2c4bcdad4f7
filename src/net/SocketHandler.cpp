#include "net/SocketHandler.h"

#include <stdexcept>

#include "core/GS.h"
#include "net/JsonText.h"
#include "net/NetLog.h"

SocketHandler* SocketHandler::Inst = nullptr;

SocketHandler::SocketHandler(std::unique_ptr<net::SocketClient> client, const BuildSettings& settings)
    : socket(std::move(client)),
      isDebugLog(settings.isDebugLog),
      isEncrypt(settings.isEncrypt),
      isDirect(settings.isDirect),
      _server(settings._server),
      _serverUrls(settings._serverUrls),
      _versionUrls(settings._versionUrls),
      _uploadImgpaths(settings._uploadImgpaths) {
    Inst = this;
}

SocketHandler::~SocketHandler() {
    if (Inst == this) Inst = nullptr;
}

void SocketHandler::DataSplit(const Json& config) {
    if (isDebugLog) net::log("config : " + net::compactText(net::redactToken(config)));
    Config record(config);
    GS* gs = GS::Inst;
    if (gs) {
        if (auto ladder = parsePrivateWager(config)) gs->_BetValues = std::move(*ladder);
        if (gs->showReporter) gs->showReporter(record.FRONTEND_LOG);
    }
    if (record.IS_DEV_MODE) isEncrypt = false;
    std::string url = record.socketUrl();
    _serverUrls[serverIndex()] = url;
    if (socket) socket->setUp(url);
    if (gs) gs->_config = std::move(record);
}

void SocketHandler::SendData(const Json& envelope) {
    if (isDebugLog)
        net::log("<color=blue>[SocketIO] SEND : </color>" + net::indentedText(net::redactToken(envelope)));
    if (!socket) return;
    if (!isEncrypt) {
        socket->emit("req", envelope);
        return;
    }
    GS* gs = GS::Inst;
    if (!gs) return;
    try {
        socket->emit("req", Json{{"data", gs->AESEncrypt(net::compactText(envelope))}});
    } catch (const std::exception& e) {
        net::log(std::string("[SocketIO] request not sent, encryption failed: ") + e.what());
    }
}

void SocketHandler::TestResponse(const Json& argument) {
    GS* gs = GS::Inst;
    if (!gs) return;
    Json object;
    if (isEncrypt) {
        if (!argument.is_object() || !argument.contains("data")) {
            net::log("[SocketIO] res dropped: no \"data\" in the argument");
            return;
        }
        std::string plain;
        try {
            plain = gs->AESDecrypt(net::unquotedText(argument["data"]));
        } catch (const std::exception& e) {
            net::log(std::string("[SocketIO] res dropped: ") + e.what());
            return;
        }
        std::string error;
        auto parsed = net::parseJson(plain, &error);
        if (!parsed) {
            net::log("[SocketIO] res dropped: deciphered text is " + error);
            return;
        }
        object = std::move(*parsed);
    } else {
        object = argument;
    }
    if (!object.is_object()) {
        net::log("[SocketIO] res dropped: the argument is not an object");
        return;
    }
    if (isDebugLog) net::log("<color=green>Received: </color>" + net::compactText(net::redactToken(object)));
    gs->OnReceiveData(object);
}

void SocketHandler::TestOpen(const Json&) {
    if (isDebugLog) net::log("[SocketIO] TestOpen");
}

void SocketHandler::TestError(const Json&) {
    if (isDebugLog) net::log("[SocketIO] TestError");
    if (GS::Inst && !GS::Inst->isReloginCalled) GS::Inst->isSocketDisconnect = true;
}

void SocketHandler::TestClose(const Json&) {
    if (isDebugLog) net::log("[SocketIO] TestClose");
    if (GS::Inst && !GS::Inst->isReloginCalled) GS::Inst->isSocketDisconnect = true;
}

void SocketHandler::TestPong(const Json&) { isPongReceived = true; }

void SocketHandler::Connect() {
    if (socket && !socket->isConnected()) socket->connect();
}

void SocketHandler::ReLogin() {
    net::log("==============>ReLogin");
    GS* gs = GS::Inst;
    if (!gs) return;
    if (gs->currentState != UIState::Login) {
        if (gs->loginUser) {
            gs->loginUser();
        } else {
            net::log("[SocketIO] ReLogin: no sign-in wired");
        }
        return;
    }
    gs->onceTry = false;
    gs->isSocketDisconnect = false;
    gs->isReloginCalled = false;
}

void SocketHandler::Close() {
    if (!socket) return;
    if (socket->isConnected()) socket->clearConnectionId();
    // The client sends the disconnect packet only over an open transport; closing also ends its
    // connect loop when the link is still coming up.
    socket->close();
}
