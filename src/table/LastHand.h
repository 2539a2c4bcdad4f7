#pragma once
// The last hand that left the table, closed into the middle or picked up, and the press-and-hold
// view of it on the pile in the middle.
//
// Decision: the record is taken from the table's own card list at the moment the server ends the
// hand, so it shows exactly what was on the table (rejoined tables included), not a replay of
// events the client may have missed.
#include <string>
#include <vector>

#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"

struct LastHand {
    enum class End { Closed, PickedUp };
    struct Play {
        std::string card;  // the card's wire name
        int si = -1;       // the seat that played it; -1 when its seat has gone
    };
    std::vector<Play> plays;
    End end = End::Closed;
    // The seat that picked the cards up, or for a closed hand the seat that leads the next one.
    int si = -1;
};

class PlayUI;

// On the pile: shows the last hand while the finger stays, hides it on release.
class LastHandPeek : public engine::Component,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler {
  public:
    PlayUI* table = nullptr;
    void onPointerDown(const engine::PointerEvent&) override;
    void onPointerUp(const engine::PointerEvent&) override;
};
