#pragma once
// The economy screens' own fixed texts in the three languages, for what the text catalogue has
// no entry for. The texts the game shows word for word in every language (the level-up message,
// the price captions, the notices) stay in the screens.
#include "core/GS.h"

namespace economy {

struct EconomyTexts {
    const char* dailyTitle;
    const char* luckyTitle;
    const char* spin;
    const char* level;  // followed by the level number
    const char* testPurchases;
    const char* prizeShop;
    const char* hints[7];  // the address fields, in kAddressFields order
    const char* noPicture;
    const char* advert;
    const char* rewardIn;  // followed by the seconds left
    const char* rewardEarned;
};

const EconomyTexts& texts(GameLanguage language);
// The texts of the language in use.
const EconomyTexts& texts();

}  // namespace economy
