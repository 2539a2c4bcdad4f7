#pragma once
// The order of a hand: suits `l`, `c`, `f`, `k`, each ascending by value. Shared by the card list
// and the card-view list so both sort identically.
#include <algorithm>
#include <utility>

#include "model/CARD.h"

// `cardOf(entry)` gives the CARD* of an entry; no entry may be without a card.
template <class List, class CardOf>
List& sortHandOrder(List& list, CardOf cardOf) {
    std::sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        return static_cast<int>(cardOf(a)->card_type) < static_cast<int>(cardOf(b)->card_type);
    });
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            const CARD* at = cardOf(list[i]);
            const CARD* later = cardOf(list[j]);
            if (at->card_type == later->card_type && later->card_value < at->card_value) {
                std::swap(list[i], list[j]);
            }
        }
    }
    return list;
}
