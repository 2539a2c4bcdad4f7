#pragma once
// The fixed deck of 52 cards, built from the face pictures of "Cards/". Cards are only ever looked
// up by name; the deck's order means nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/CardList.h"
#include "model/CardPicture.h"
#include "net/Json.h"

class CardDeck {
  public:
    // Builds `totalCards` from the first 52 of `OriginalCard` in random order.
    void ShuffleCardAssign(std::vector<CardPicture> OriginalCard);
    CARD* getCardFromDeck(const std::string& cardName) const;

    // Resolves an array of card names and sorts them (a one-entry list stays as it is). A name that
    // matches no deck card rejects the whole array: the result is empty and an error is logged.
    std::optional<CardList> GetSortedJsonArr(const Json& cardsArr) const;

    const std::vector<std::unique_ptr<CARD>>& totalCards() const { return totalCards_; }

  private:
    std::vector<std::unique_ptr<CARD>> totalCards_;
};

// A card name as it stands in a JSON array element: the element's text without surrounding quotes.
std::string cardNameOfElement(const Json& element);

CardList& SortCardList(CardList& list);
