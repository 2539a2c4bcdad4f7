/*
 * Looks through the hand twice: once for a spade, once for the name to keep.
 */
#include "table/TableUserData.h"

#include <algorithm>

void TableUserData::SetHighestCard() {
    bool anySpade = std::any_of(player_cards.begin(), player_cards.end(),
                                [](const CARD* card) { return card && card->card_type == CardType::k; });
    for (const CARD* card : player_cards) {
        if (!card || card->card_value <= 0) continue;
        if (anySpade && card->card_type != CardType::k) continue;
        // No break here: a later match overwrites an earlier one.
        highestCard = card->card_name;
    }
}
