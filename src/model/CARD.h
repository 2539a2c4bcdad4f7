#pragma once
// One card of the deck. Every card on screen is one of the 52 shared records of the deck, found by
// name, so `isHigh` and `_deckindex` belong to the physical card.
#include <cstdint>
#include <string>

#include "model/CardPicture.h"
#include "model/CardType.h"

struct CARD {
    CardPicture card_sprite;
    int32_t card_Index = 0;
    std::string card_name;
    int32_t card_value = 0;
    CardType card_type = CardType::f;
    bool isHigh = false;
    int32_t _deckindex = 0;

    // Name, suit and value from the face picture's name ("k-14": spades, value 14).
    void setCardDetail();
};

// Suit of a card name: the first of "f", "k", "c" that the name contains, `l` otherwise.
CardType cardTypeOfName(const std::string& name);
// Value of a card name: the decimal number from its third character on; 0 when it is not one.
int32_t cardValueOfName(const std::string& name);
