// The global state's card operations: the deck is built from the face pictures of "Cards/".
#include "core/GS.h"
#include "table/CardCell.h"
#include "table/TableArt.h"

void GS::ShuffleCardAssign() {
    if (OriginalCard.empty()) {
        for (const engine::SpriteRef& face : cardFacePictures()) OriginalCard.emplace_back(face);
    }
    deck.ShuffleCardAssign(OriginalCard);
}

std::vector<CardCell*>& GS::SortCardCellList(std::vector<CardCell*>& list) {
    return ::SortCardCellList(list);
}
