#pragma once
// Payloads of the lobby's requests and the reading of the "tableList" event.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Json.h"

// "selectTableAndJoin" and "createPrivateTable" from the chooser: bv, ms, _ip (always 1), gameType.
Json tableChoicePayload(int64_t stake, int32_t seats, const std::string& gameType);
// "selectTableAndJoin" from a stake-list cell: bv, gameType.
Json wagerChoicePayload(int64_t stake, const std::string& gameType);
// "joinPrivateTable": the code exactly as typed, an empty one included.
Json joinPrivateTablePayload(const std::string& code);
// "userProfile": the id of the player whose profile is asked for.
Json userProfilePayload(const std::string& userId);
// "collectBonus": the reward amount.
// `view`: what the advert network gives to prove the video was watched (left out when empty).
Json collectBonusPayload(int64_t bonus, const std::string& view = "");

// The "tableList" data: every element's text as a 64-bit integer. Nothing when the data is not an
// array or an element does not read, so the caller keeps the list it has.
std::optional<std::vector<int64_t>> readTableList(const Json& data);

// The share sheet of the dashboard: subject and text.
struct ShareContent {
    std::string subject;
    std::string text;
};
ShareContent dashboardShareContent(const std::string& productName, const std::string& version,
                                   const std::string& shareTxt, const std::string& appLink);
