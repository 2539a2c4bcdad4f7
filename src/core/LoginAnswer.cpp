/*
 * Turns a GAME_LOGIN envelope into a LoginAnswer without touching the global state. Only a missing
 * or non-object "data" rejects the whole answer; other absent fields take defaults, and unreadable
 * avatars are dropped one by one. LoginUI applies the finished record, so a rejected answer
 * changes nothing there.
 */
#include "core/LoginAnswer.h"

#include <charconv>

#include "engine/io/Log.h"
#include "net/JsonRead.h"
#include "net/JsonText.h"

namespace {

// A plain run of decimal digits that fits an int32; anything else cannot be read.
std::optional<int32_t> avatarNumber(const Json& element) {
    const std::string text = net::compactText(element);
    // The digit test refuses signs, fractions and exponents, so -3 and 1.5 are skipped.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still be too large: 2147483647 is accepted, while 2147483648 gives an
    // out-of-range error and is skipped.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<int32_t> readAvatars(const Json& data) {
    std::vector<int32_t> avatars;
    // A missing list is ordinary and gives no log line, unlike a value of the wrong type below.
    if (!data.contains("avatars")) return avatars;
    if (!data["avatars"].is_array()) {
        engine::log().warn("[Login] \"avatars\" is not a list: " + net::compactText(data["avatars"]));
        return avatars;
    }
    for (const auto& element : data["avatars"]) {
        if (auto n = avatarNumber(element)) {
            avatars.push_back(*n);
        } else {
            // One bad element does not cost the player the others; [1, -3, 4] gives 1 and 4.
            engine::log().warn("[Login] avatar element skipped: " + net::compactText(element));
        }
    }
    return avatars;
}

// The match is exact and case-sensitive, so "Gmail" becomes a guest session.
GameSession sessionOf(const std::string& ult) {
    return ult == "fb"      ? GameSession::fb
           : ult == "gmail" ? GameSession::gmail
           : ult == "apple" ? GameSession::apple
                            : GameSession::Guest;
}

// The caller passes "en" when "lang" is absent, so a missing language gives English while an
// unlisted code such as "fr" gives Hindi.
GameLanguage languageOf(const std::string& lang) {
    return lang == "en" ? GameLanguage::English : lang == "pa" ? GameLanguage::Panjabi : GameLanguage::Hindi;
}

}  // namespace

std::optional<LoginAnswer> LoginAnswer::read(const Json& envelope) {
    if (!envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_object())
        return std::nullopt;
    const Json& data = envelope["data"];
    using net::checkBOOLParseAndGetValue, net::checkDOUBLEParseAndGetValue, net::checkINTParseAndGetValue,
        net::checkSTRINGParseAndGetValue;
    LoginAnswer a;
    // The token sits beside "data" in the envelope; the player's fields are inside it.
    a.token = checkSTRINGParseAndGetValue(envelope, "token", "");
    a._id = checkSTRINGParseAndGetValue(data, "_id", "");
    a.userName = checkSTRINGParseAndGetValue(data, "userName", "");
    a.email = checkSTRINGParseAndGetValue(data, "email", "");
    a.chips = checkDOUBLEParseAndGetValue(data, "chips", 0);
    a.pp = checkSTRINGParseAndGetValue(data, "pp", "");
    a.fid = checkSTRINGParseAndGetValue(data, "fid", "");
    a.referralCode = checkSTRINGParseAndGetValue(data, "referralCode", "");
    a.isNew = checkBOOLParseAndGetValue(data, "new", false);
    a.level = checkINTParseAndGetValue(data, "level", 0);
    a.xp = checkINTParseAndGetValue(data, "xp", 0);
    a.remainTimer = checkINTParseAndGetValue(data, "remainTimer", 0);
    // The presence of the key decides whether there is a bonus. Fields missing from it read as
    // zero, and the optional stays set.
    if (data.contains("bonus")) {
        const Json& bonus = data["bonus"];
        a.bonus = DailyBonus{checkDOUBLEParseAndGetValue(bonus, "total_chips", 0),
                             checkINTParseAndGetValue(bonus, "bonus_index", 0),
                             checkDOUBLEParseAndGetValue(bonus, "day_bonus", 0),
                             checkDOUBLEParseAndGetValue(bonus, "day", 0)};
    }
    a.avatars = readAvatars(data);
    a.session = sessionOf(checkSTRINGParseAndGetValue(data, "ult", "guest"));
    a.language = languageOf(checkSTRINGParseAndGetValue(data, "lang", "en"));
    a.tbid = checkSTRINGParseAndGetValue(data, "tbid", "");
    return a;
}
