/*
 * Keeps first-seen balances for one table and the out order for one game, so a new game drops the
 * order while a change of table drops both.
 */
#include "table/TableScore.h"

#include <algorithm>

void TableScore::enterTable(const std::string& tableId) {
    if (tableId == tableId_) return;
    // Empties tableId_ too, so the new id is stored after it.
    clear();
    tableId_ = tableId;
}

void TableScore::clear() {
    tableId_.clear();
    firstChips_.clear();
    outOrder_.clear();
}

// try_emplace leaves an existing entry alone: seen with 500 and then 700, the player keeps 500.
void TableScore::seatSeen(const std::string& playerId, double chips) { firstChips_.try_emplace(playerId, chips); }

void TableScore::wentOut(const std::string& playerId) {
    if (std::find(outOrder_.begin(), outOrder_.end(), playerId) == outOrder_.end()) outOrder_.push_back(playerId);
}

int TableScore::outPlace(const std::string& playerId) const {
    auto it = std::find(outOrder_.begin(), outOrder_.end(), playerId);
    return it == outOrder_.end() ? 0 : static_cast<int>(it - outOrder_.begin()) + 1;
}

double TableScore::chipsChange(const std::string& playerId, double chipsNow) const {
    auto it = firstChips_.find(playerId);
    return it == firstChips_.end() ? 0 : chipsNow - it->second;
}
