// Envelopes, routing of server events by name, the cipher entry points and the defaulting readers.
#include <algorithm>
#include <stdexcept>

#include "core/GS.h"
#include "net/Cipher.h"
#include "net/JsonText.h"
#include "net/NetLog.h"
#include "net/SocketHandler.h"

GS* GS::Inst = nullptr;

GS::GS() {
    Inst = this;
    // The router is the only subscriber, for the whole run.
    OnSocketResponse.push_back([this](const Json& obj) { SocketHandler_OnSocketResponse(obj); });
}

GS::~GS() {
    if (Inst == this) Inst = nullptr;
}

void GS::OnReceiveData(const Json& obj) {
    for (const auto& subscriber : OnSocketResponse)
        if (subscriber) subscriber(obj);
}

void GS::SocketHandler_OnSocketResponse(const Json& obj) {
    if (!obj.is_object() || !obj.contains("data") || !obj["data"].is_object()) {
        net::log("[SocketIO] event dropped: no envelope in \"data\"");
        return;
    }
    const Json& envelope = obj["data"];
    const std::string name = checkSTRINGParseAndGetValue(envelope, "en", "");
    const bool error =
        !envelope.contains("status") || checkSTRINGParseAndGetValue(envelope, "status", "") == "error";
    const std::string message =
        envelope.contains("message") ? checkSTRINGParseAndGetValue(envelope, "message", "") : "Nil";

    if (!isRejoin || name == "RJT") {
        isRejoin = false;
        if (hideLoadingIndicator) hideLoadingIndicator();
    }
    if (error) {
        if (showServerAlert) {
            showServerAlert(message);
        } else {
            net::log("[SocketIO] server error (no alert wired): " + message);
        }
        if (onErrorEnvelope) onErrorEnvelope(name, message);
        ErrorEnvelopeArrived(name, message);
        return;
    }
    if (name == "RJT") return;
    if (!envelope.contains("data")) {
        net::log("[SocketIO] event \"" + name + "\" dropped: no \"data\" in the envelope");
        return;
    }
    // Copy first: a handler may register or remove handlers.
    std::vector<EventHandler> targets;
    for (const auto& r : handlers_)
        if (r.eventName == name) targets.push_back(r.handler);
    for (const auto& handler : targets) {
        try {
            handler(envelope);
        } catch (const std::exception& e) {
            net::log("[SocketIO] event \"" + name + "\" dropped by its handler: " + e.what());
        }
    }
}

void GS::SocketHandler_OnSocketEmit(const std::string& EN, const Json& obj) {
    Json envelope = Json::object();
    envelope["en"] = EN;
    envelope["did"] = deviceUniqueIdentifier();
    envelope["token"] = _tmpToken;
    envelope["data"] = obj;
    if (SocketHandler::Inst) {
        SocketHandler::Inst->SendData(envelope);
    } else {
        net::log("[SocketIO] request \"" + EN + "\" not sent: no server link");
    }
}

GS::HandlerId GS::registerHandler(const std::string& eventName, EventHandler handler) {
    HandlerId id = nextHandlerId_++;
    handlers_.push_back({id, eventName, std::move(handler)});
    return id;
}

void GS::unregisterHandler(HandlerId id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [id](const Registration& r) { return r.id == id; }),
                    handlers_.end());
}

bool GS::hasHandler(const std::string& eventName) const {
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [&](const Registration& r) { return r.eventName == eventName; });
}

std::string GS::AESEncrypt(const std::string& plainText) const {
    return net::aesEncryptToBase64(plainText, net::asciiBytes(EncKeyString), net::asciiBytes(EncIvString));
}

std::string GS::AESDecrypt(const std::string& cipherText) const {
    return net::aesDecryptFromBase64(cipherText, net::asciiBytes(EncKeyString), net::asciiBytes(EncIvString));
}
