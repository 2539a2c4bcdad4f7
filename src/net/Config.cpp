#include "net/Config.h"

#include "core/GS.h"
#include "net/JsonText.h"
#include "net/NetLog.h"

namespace {

std::vector<int64_t> prizeList(const Json& obj, const char* key) {
    std::vector<int64_t> out;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return out;
    for (const auto& element : *it) out.push_back(net::parseInt64(net::unquotedText(element)).value_or(0));
    return out;
}

}  // namespace

Config::Config(const Json& obj) {
    host = GS::checkSTRINGParseAndGetValue(obj, "host", "");
    port = GS::checkSTRINGParseAndGetValue(obj, "port", "");
    proto = GS::checkSTRINGParseAndGetValue(obj, "proto", "http");
    IS_DEV_MODE = GS::checkBOOLParseAndGetValue(obj, "IS_DEV_MODE", false);
    FRONTEND_LOG = GS::checkINTParseAndGetValue(obj, "FRONTEND_LOG", 0) == 1;
    NRT = GS::checkINTParseAndGetValue(obj, "NRT", 0);
    AV = GS::checkDOUBLEParseAndGetValue(obj, "AV", 0);
    IV = GS::checkDOUBLEParseAndGetValue(obj, "IV", 0);
    MORE_GAME_URL = GS::checkSTRINGParseAndGetValue(obj, "MORE_GAME_URL", "");
    TimerBonusTime = GS::checkINTParseAndGetValue(obj, "TimerBonusTime", 0);
    if (obj.is_object()) {
        prize = prizeList(obj, "DAILY_BONUS");
        TIMER_BONUS = prizeList(obj, "TIMER_BONUS");
    }
    referralBonus = GS::checkINTParseAndGetValue(obj, "referralBonus", 1);
    JANUS_URL = GS::checkSTRINGParseAndGetValue(obj, "JANUS_URL", "");
}

std::string Config::socketUrl() const {
    return std::string(proto == "http" ? "ws://" : "wss://") + host + ":" + port +
           "/socket.io/?EIO=4&transport=websocket";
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
    return ladder;
}
