#pragma once
// The small records the global state builds at creation or fills from the login answer.
#include <cstdint>
#include <string>

#include "engine/scene/Sprite.h"

enum class AvatarStat { Free = 0, Purchased = 1, Buy = 2 };

// One built-in avatar; avatar i costs 200 + 200 * i chips.
struct AvatarVO {
    int id = 0;
    int price = 0;
    AvatarStat state = AvatarStat::Free;
    engine::SpriteRef ImgSprite;
};

// One gift of the table's gift chooser; gift i costs 100 * (i + 1) chips.
struct GiftVo {
    int id = 0;
    int price = 0;
    engine::SpriteRef ImgSprite;
};

// The player's level, progress to the next level in percent, and the level-up reward.
struct LevelBonus {
    int32_t level = 0;
    int32_t xp = 0;
    double chips = 0;
};

// One chip pack of the store, from the server's "buyChips" list; `extra` is a bonus percentage.
struct StoreDetail {
    std::string _id;
    double amount = 0;
    double price = 0;
    double extra = 0;
};
