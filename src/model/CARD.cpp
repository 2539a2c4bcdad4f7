/*
 * Fills a card record from its picture's name alone: "c-7" has no 'f' or 'k', so its type is
 * CardType::c, and the text from the third character on gives 7.
 */
#include "model/CARD.h"

#include <charconv>

CardType cardTypeOfName(const std::string& name) {
    if (name.find('f') != std::string::npos) return CardType::f;
    if (name.find('k') != std::string::npos) return CardType::k;
    if (name.find('c') != std::string::npos) return CardType::c;
    return CardType::l;
}

int32_t cardValueOfName(const std::string& name) {
    if (name.size() < 3) return 0;
    int32_t value = 0;
    const char* first = name.data() + 2;
    const char* last = name.data() + name.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // Leftover characters or an overflow void the whole number: "k-1x" gives 0, not 1.
    if (ec != std::errc() || end != last) return 0;
    return value;
}

void CARD::setCardDetail() {
    card_name = card_sprite.name();
    card_type = cardTypeOfName(card_name);
    card_value = cardValueOfName(card_name);
}
