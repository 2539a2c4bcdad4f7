#pragma once
// A hand or a pile: non-owning pointers to cards of the deck, which owns them for the whole run.
#include <vector>

#include "model/CARD.h"

using CardList = std::vector<CARD*>;
