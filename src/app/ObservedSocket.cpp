/*
 * Shows the observer the envelope of a "req", plain or enciphered, before handing the unchanged
 * call to the inner socket.
 */
#include "app/ObservedSocket.h"

#include "core/GS.h"
#include "net/JsonText.h"

void ObservedSocket::emit(const std::string& event, const Json& argument) {
    if (observer_ && event == "req" && argument.is_object()) {
        if (argument.contains("en")) {
            observer_(GS::checkSTRINGParseAndGetValue(argument, "en", ""), argument);
        } else if (argument.contains("data") && argument["data"].is_string() && GS::Inst) {
            // Enciphered: the same text the link just made, read back with the same key.
            try {
                // An exception from reading the text ends in the catch below, so the request still
                // goes out, only unreported.
                if (auto envelope = net::parseJson(GS::Inst->AESDecrypt(argument["data"].get<std::string>())))
                    observer_(GS::checkSTRINGParseAndGetValue(*envelope, "en", ""), *envelope);
            } catch (const std::exception&) {
            }
        }
    }
    inner_->emit(event, argument);
}
