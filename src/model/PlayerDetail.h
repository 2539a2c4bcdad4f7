#pragma once
// One player: the signed-in player, or the player of a seat read from a seat entry.
#include <cstdint>
#include <string>

#include "net/Json.h"

struct PlayerDetail {
    std::string _id;
    int32_t si = 0;
    std::string username;
    std::string email;
    double chips = 0;
    std::string profilePicUrl;
    std::string fb_id;
    bool isRobo = false;

    PlayerDetail() = default;
    // From a seat entry (an element of "pi" of "GT", or the "JT" payload).
    explicit PlayerDetail(const Json& entry);
};
