#pragma once
// The marks of the hand in play on the table screen: the led suit in the middle, the gold rim of
// the card that leads so far, the mark of the seat whose card holds the pile, the places of the
// seats that have gone out ("1st", "2nd" ...), the local player's "your turn", and the pot's area
// with its caption, shown only while the pot holds an amount.
//
// Decision: the marks are worked out from the table's state once a frame instead of being pushed
// by each event, so every path that changes the table (plays, pickups, won hands, a new table, a
// rejoin, a language change) keeps them right without knowing about them.
#include "engine/scene/Node.h"

namespace engine {
class Image;
class Label;
}  // namespace engine
class PlayUI;

class TableMarks : public engine::Behaviour {
  public:
    // Builds the marks on the table screen, each placed in the draw order where it reads (the rim
    // above the table cards, the led suit above the deck, the pot's area behind the pot).
    static TableMarks* addTo(PlayUI* table);

    engine::Node* leadRim = nullptr;
    engine::Image* ledSuit = nullptr;
    engine::Label* yourTurnTxt = nullptr;
    engine::Node* potArea = nullptr;

  protected:
    void update(double dt) override;

  private:
    PlayUI* table_ = nullptr;
    char ledSuitShown_ = 0;  // the suit whose picture the led mark holds, 0 before the first
};
