#pragma once
// What the client knows of one seat's hand: for other players the list serves for the card count
// and the strongest card only.
#include <string>

#include "model/CardList.h"
#include "table/HandData.h"

struct TableUserData {
    HandData handDetail;
    CardList player_cards;
    std::string highestCard;

    // The last spade of the list, or when it holds none the last card; unchanged when none qualifies.
    void SetHighestCard();
};
