#pragma once
#include "table/CARD.h"

class CardCell {
public:
    CardCell() : _card(&emptyCard_) {}
    CARD* _card;

private:
    CARD emptyCard_;
};
