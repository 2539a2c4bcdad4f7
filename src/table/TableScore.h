#pragma once
// What the score sheet knows beyond the seats themselves: each player's balance when first seen at
// this table (so chips won or lost over its games can be shown) and the order in which players
// went out of the game now running. Players are keyed by id: a seat may change hands.
#include <map>
#include <string>
#include <vector>

class TableScore {
  public:
    // A table other than the one remembered starts the record over; the same one (a rejoin) keeps it.
    void enterTable(const std::string& tableId);
    void clear();
    // The first balance seen for a player at this table; later sightings change nothing.
    void seatSeen(const std::string& playerId, double chips);
    // A player's hand ran out; recorded once per game.
    void wentOut(const std::string& playerId);
    void newGame() { outOrder_.clear(); }

    // 1 for the first player out this game, 2 for the next...; 0 while still playing.
    int outPlace(const std::string& playerId) const;
    // Chips won (positive) or lost since the player was first seen here.
    double chipsChange(const std::string& playerId, double chipsNow) const;

  private:
    std::string tableId_;
    std::map<std::string, double> firstChips_;
    std::vector<std::string> outOrder_;
};
