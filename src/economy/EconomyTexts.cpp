/*
 * Holds one constant table of the economy screens' texts for each language and picks the table to
 * use. Each table lists its strings by position, so a text added to the struct must go into the
 * same place in all three.
 */
#include "economy/EconomyTexts.h"

namespace economy {
namespace {

constexpr EconomyTexts kEnglish{
    "DAILY BONUS", "LUCKY SPIN", "SPIN", "LEVEL ", "Test purchases: nothing is charged.", "PRIZE SHOP",
    {"Full name", "Country", "Address", "City", "State", "Postal code", "Telephone"},
    "No picture", "Ad", "Reward in ", "Reward earned"};

constexpr EconomyTexts kPanjabi{
    "ਰੋਜ਼ਾਨਾ ਬੋਨਸ", "ਲੱਕੀ ਸਪਿਨ", "ਘੁਮਾਓ", "ਲੈਵਲ ", "ਟੈਸਟ ਖਰੀਦਦਾਰੀ: ਕੋਈ ਪੈਸਾ ਨਹੀਂ ਲੱਗਦਾ।", "ਇਨਾਮ ਦੁਕਾਨ",
    {"ਪੂਰਾ ਨਾਮ", "ਦੇਸ਼", "ਪਤਾ", "ਸ਼ਹਿਰ", "ਰਾਜ", "ਪਿੰਨ ਕੋਡ", "ਫ਼ੋਨ"},
    "ਕੋਈ ਤਸਵੀਰ ਨਹੀਂ", "ਵਿਗਿਆਪਨ", "ਇਨਾਮ, ਸਕਿੰਟ: ", "ਇਨਾਮ ਮਿਲਿਆ"};

constexpr EconomyTexts kHindi{
    "दैनिक बोनस", "लकी स्पिन", "घुमाएँ", "लेवल ", "टेस्ट खरीदारी: कोई शुल्क नहीं लगता।", "इनाम दुकान",
    {"पूरा नाम", "देश", "पता", "शहर", "राज्य", "पिन कोड", "फ़ोन"},
    "कोई तस्वीर नहीं", "विज्ञापन", "इनाम, सेकंड: ", "इनाम मिला"};

}  // namespace

const EconomyTexts& texts(GameLanguage language) {
    // English is also the answer for a value without a case of its own.
    switch (language) {
        case GameLanguage::Panjabi: return kPanjabi;
        case GameLanguage::Hindi: return kHindi;
        default: return kEnglish;
    }
}

const EconomyTexts& texts() {
    // GS is asked on each call, so a change of language shows in the next text fetched; before GS
    // exists the answer is English.
    return texts(GS::Inst ? GS::Inst->gameLanguage : GameLanguage::English);
}

}  // namespace economy
