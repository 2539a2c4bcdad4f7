// Envelopes, routing of server events by name, the cipher entry points and the defaulting readers.
#include <algorithm>
#include <stdexcept>

#include "core/GS.h"
#include "net/Cipher.h"
#include "net/JsonText.h"
#include "net/NetLog.h"
#include "net/SocketHandler.h"

// Null while no GS exists; the free-standing callers in the other classes test it before use.
GS* GS::Inst = nullptr;

GS::GS() {
    // The newest GS takes over Inst. The destructor clears the pointer only when it still names
    // the dying object, so destroying an older GS leaves a newer one reachable.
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
    // Two levels are called "data": the outer one holds the envelope, and the envelope's own
    // "data" holds the event's payload. Only the outer one is required here, because an error may
    // come without a payload.
    if (!obj.is_object() || !obj.contains("data") || !obj["data"].is_object()) {
        net::log("[SocketIO] event dropped: no envelope in \"data\"");
        return;
    }
    const Json& envelope = obj["data"];
    const std::string name = checkSTRINGParseAndGetValue(envelope, "en", "");
    // A missing "status" counts as an error, so an envelope with just "en" and "data" ends in the
    // alert branch and reaches no handler.
    const bool error =
        !envelope.contains("status") || checkSTRINGParseAndGetValue(envelope, "status", "") == "error";

    // While a rejoin is pending, other events leave the loading indicator up. "RJT" ends the wait,
    // and since this runs before the error check, a refused rejoin ends it too.
    if (!isRejoin || name == "RJT") {
        isRejoin = false;
        if (hideLoadingIndicator) hideLoadingIndicator();
    }
    if (error) {
        const std::string message =
            envelope.contains("message") ? checkSTRINGParseAndGetValue(envelope, "message", "") : "Nil";
        if (showServerAlert) {
            showServerAlert(message);
        } else {
            net::log("[SocketIO] server error (no alert wired): " + message);
        }
        // The alert is raised before this hook runs, because LoginUI's hook attaches its next step
        // to the closing of that alert.
        if (onErrorEnvelope) onErrorEnvelope(name, message);
        ErrorEnvelopeArrived(name, message);
        return;
    }
    // A successful "RJT" has done its work by clearing isRejoin above, so a handler registered
    // under that name would not be called.
    if (name == "RJT") return;
    if (!envelope.contains("data")) {
        net::log("[SocketIO] event \"" + name + "\" dropped: no \"data\" in the envelope");
        return;
    }
    auto found = handlers_.find(name);
    if (found == handlers_.end()) return;
    // Holding the shared list keeps it alive and unchanged while handlers run. A handler may
    // register or unregister during the loop; the change takes effect from the next event.
    const Registrations targets = found->second;
    for (const auto& r : *targets) {
        try {
            // Handlers get the whole envelope, so they can read "token" or "message" beside
            // "data". One that throws a std::exception is logged and the rest still run.
            r.handler(envelope);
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

// Ids come from one counter across all event names, which is why unregisterHandler needs no name.
GS::HandlerId GS::registerHandler(const std::string& eventName, EventHandler handler) {
    HandlerId id = nextHandlerId_++;
    Registrations& list = handlers_[eventName];
    // A changed copy replaces the list instead of growing it in place, since a dispatch may be
    // walking the old one.
    auto next = list ? std::make_shared<std::vector<Registration>>(*list)
                     : std::make_shared<std::vector<Registration>>();
    next->push_back({id, std::move(handler)});
    list = std::move(next);
    return id;
}

void GS::unregisterHandler(HandlerId id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        const auto& list = *it->second;
        auto match = std::find_if(list.begin(), list.end(), [id](const Registration& r) { return r.id == id; });
        if (match == list.end()) continue;
        auto next = std::make_shared<std::vector<Registration>>(list.begin(), match);
        next->insert(next->end(), std::next(match), list.end());
        // Empty lists are removed, as hasHandler looks only for the key. The erase invalidates the
        // iterator, so the function returns without advancing it.
        if (next->empty()) {
            handlers_.erase(it);
        } else {
            it->second = std::move(next);
        }
        return;
    }
}

bool GS::hasHandler(const std::string& eventName) const {
    return handlers_.count(eventName) > 0;
}

std::string GS::AESEncrypt(const std::string& plainText) const {
    return net::aesEncryptToBase64(plainText, net::asciiBytes(EncKeyString), net::asciiBytes(EncIvString));
}

std::string GS::AESDecrypt(std::string_view cipherText) const {
    return net::aesDecryptFromBase64(cipherText, net::asciiBytes(EncKeyString), net::asciiBytes(EncIvString));
}
