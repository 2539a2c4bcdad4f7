/*
 * Turns lobby choices into the JSON bodies of requests and reads the stake list a server event
 * carries. The functions keep no state and send nothing, so the caller emits or stores what they
 * return.
 */
#include "lobby/LobbyRequests.h"

#include "net/JsonText.h"

Json tableChoicePayload(int64_t stake, int32_t seats, const std::string& gameType) {
    Json payload = Json::object();
    payload["bv"] = stake;
    payload["ms"] = seats;
    payload["_ip"] = 1;
    payload["gameType"] = gameType;
    return payload;
}

Json wagerChoicePayload(int64_t stake, const std::string& gameType) {
    Json payload = Json::object();
    payload["bv"] = stake;
    payload["gameType"] = gameType;
    return payload;
}

Json joinPrivateTablePayload(const std::string& code) {
    Json payload = Json::object();
    payload["code"] = code;
    return payload;
}

Json userProfilePayload(const std::string& userId) {
    Json payload = Json::object();
    payload["userId"] = userId;
    return payload;
}

Json collectBonusPayload(int64_t bonus, const std::string& view) {
    Json payload = Json::object();
    payload["bonus"] = bonus;
    if (!view.empty()) payload["view"] = view;
    return payload;
}

std::optional<std::vector<int64_t>> readTableList(const Json& data) {
    if (!data.is_array()) return std::nullopt;
    std::vector<int64_t> stakes;
    stakes.reserve(data.size());
    // One unreadable element discards the stakes already read, so a caller can't receive a partial
    // list. An empty array is different: it gives an empty list, not nullopt.
    for (const auto& element : data) {
        auto value = net::parseInt64(net::unquotedText(element));
        if (!value) return std::nullopt;
        stakes.push_back(*value);
    }
    return stakes;
}

ShareContent dashboardShareContent(const std::string& productName, const std::string& version,
                                   const std::string& shareTxt, const std::string& appLink) {
    // No separator is added: "Game" and "1.2" become "Game1.2", so spacing must come with the
    // arguments.
    return {productName + version, shareTxt + appLink};
}
