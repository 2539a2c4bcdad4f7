#pragma once
// The "GAME_LOGIN" answer read into a record, before anything of it is applied: the player, the
// session kind, the language, the daily bonus, the bought avatars and a table to rejoin.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/GS.h"
#include "net/Json.h"

struct LoginAnswer {
    struct DailyBonus {
        double total_chips = 0;
        int32_t bonus_index = 0;
        double day_bonus = 0;
        double day = 0;
    };

    std::string token;
    std::string _id;
    std::string userName;
    std::string email;
    double chips = 0;
    std::string pp;
    std::string fid;
    std::string referralCode;
    bool isNew = false;
    int32_t level = 0;
    int32_t xp = 0;
    int32_t remainTimer = 0;
    std::optional<DailyBonus> bonus;
    // The avatar numbers that could be read; the others are skipped with a log line.
    std::vector<int32_t> avatars;
    GameSession session = GameSession::Guest;       // from "ult"; anything unknown is a guest
    GameLanguage language = GameLanguage::English;  // from "lang"; anything unknown is Hindi
    std::string tbid;                               // empty: no table to rejoin

    // Nothing when "data" is not an object: such an answer would sign the player in as nobody
    // and throw away the token every later request needs.
    static std::optional<LoginAnswer> read(const Json& envelope);
};
