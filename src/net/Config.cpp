/*
 * Builds a Config from the server's configuration object and reads or checks parts of that same
 * object. The constructor refuses nothing: missing or malformed values become defaults, zeros or
 * plain text. It does not call unusableServer, so a caller that needs a workable address has to
 * run that check itself before using socketUrl. The private stake ladder is returned separately
 * and is not stored in the record.
 */
#include "net/Config.h"

#include <algorithm>
#include <cctype>

#include "net/JsonRead.h"
#include "net/JsonText.h"
#include "net/NetLog.h"

namespace {

// An element that is no integer becomes 0 instead of being dropped, so later entries keep their
// positions: [100, "x", "300"] gives 100, 0, 300.
std::vector<int64_t> prizeList(const Json& obj, const char* key) {
    std::vector<int64_t> out;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return out;
    for (const auto& element : *it) out.push_back(net::parseInt64(net::unquotedText(element)).value_or(0));
    return out;
}

}  // namespace

Config::Config(const Json& obj) {
    host = net::checkSTRINGParseAndGetValue(obj, "host", "");
    port = net::checkSTRINGParseAndGetValue(obj, "port", "");
    proto = net::checkSTRINGParseAndGetValue(obj, "proto", "http");
    IS_DEV_MODE = net::checkBOOLParseAndGetValue(obj, "IS_DEV_MODE", false);
    // Only the number 1 or the text "1" switches this on; a JSON true reads as 0 and leaves it
    // off.
    FRONTEND_LOG = net::checkINTParseAndGetValue(obj, "FRONTEND_LOG", 0) == 1;
    NRT = net::checkINTParseAndGetValue(obj, "NRT", 0);
    AV = net::checkDOUBLEParseAndGetValue(obj, "AV", 0);
    IV = net::checkDOUBLEParseAndGetValue(obj, "IV", 0);
    MORE_GAME_URL = net::checkSTRINGParseAndGetValue(obj, "MORE_GAME_URL", "");
    TimerBonusTime = net::checkINTParseAndGetValue(obj, "TimerBonusTime", 0);
    if (obj.is_object()) {
        prize = prizeList(obj, "DAILY_BONUS");
        TIMER_BONUS = prizeList(obj, "TIMER_BONUS");
    }
    // The 1 applies only when the key is missing; a value that does not parse gives 0.
    referralBonus = net::checkINTParseAndGetValue(obj, "referralBonus", 1);
    JANUS_URL = net::checkSTRINGParseAndGetValue(obj, "JANUS_URL", "");
}

std::string Config::socketUrl() const {
    return std::string(proto == "http" ? "ws://" : "wss://") + host + ":" + port +
           "/socket.io/?EIO=4&transport=websocket";
}

std::string unusableServer(const Json& obj) {
    if (!obj.is_object()) return "the configuration is not a JSON object";
    if (auto it = obj.find("host"); it != obj.end()) {
        if (!it->is_string()) return "\"host\" is not text";
        const std::string& host = it->get_ref<const std::string&>();
        bool ipv6 = host.find(':') != std::string::npos;
        // Letters, digits, dots and hyphens; an IPv6 literal also has colons. Nothing else
        // (no scheme, path, user or space) may reach the socket address.
        bool plain = !host.empty() && std::all_of(host.begin(), host.end(), [&](char c) {
            // The cast matters because isalnum is undefined for negative values, which bytes above
            // 0x7F can be as plain char.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || (ipv6 && c == ':');
        });
        if (!plain) return "\"host\" is not a host name or address";
    }
    if (auto it = obj.find("port"); it != obj.end()) {
        std::optional<int64_t> port;
        // A fraction or a boolean leaves the port unset, so it is refused below.
        if (it->is_number_integer()) port = it->get<int64_t>();
        if (it->is_string()) {
            const std::string& text = it->get_ref<const std::string&>();
            // Digits are checked first because parseInt64 also accepts "+80" or " 80", while the
            // constructor keeps the text as written and socketUrl would paste it into the address.
            if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) port = net::parseInt64(text);
        }
        if (!port || *port < 1 || *port > 65535) return "\"port\" is not a port number";
    }
    return {};
}

std::optional<std::vector<int32_t>> parsePrivateWager(const Json& obj) {
    if (!obj.is_object()) return std::nullopt;
    auto it = obj.find("PRIVATE_WAGER");
    if (it == obj.end()) return std::nullopt;
    std::vector<int32_t> ladder;
    if (!it->is_array()) {
        net::log("PRIVATE_WAGER is not an array; stake ladder kept");
        return std::nullopt;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        std::string text = net::unquotedText((*it)[i]);
        if (auto value = net::parseInt32(text)) {
            ladder.push_back(*value);
        } else {
            net::log("PRIVATE_WAGER element " + std::to_string(i) + " is not an integer (" + text +
                     "); skipped");
        }
    }
    // An array without a usable element returns an empty ladder, which is distinct from the
    // nothing returned for a missing key.
    return ladder;
}
