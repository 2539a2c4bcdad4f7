#pragma once
// The view of one card, in the local hand, on the table, or flying to another seat.
//
// Decision: touch handling (raise, double tap, swipe) is added to this class in its own file by
// the card-play code; this file holds the view, its face and the deal flight.
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "model/CARD.h"

namespace engine {
class Button;
class Image;
class SoundSource;
}  // namespace engine

class CardCell : public engine::Behaviour,
                 public engine::PointerEnterHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
public:
    static CardCell* Inst;  // the most recently created card view

    engine::SoundSource* _sound = nullptr;
    std::vector<engine::SoundClip> _clips;  // 0 deal, 1 throw
    float cardUpFactor = 10;
    engine::Image* card_Img = nullptr;
    engine::Button* card_Btn = nullptr;
    CARD* _card;
    bool isAbleToclick = true;
    float cardinitY = 0;
    bool isFaceUp = false;
    bool isCardUp = false;
    double lastTimeClick = 0;

    CardCell();
    static engine::Template<CardCell> makeTemplate();

    // Shows the face picture of `_card` (the view starts showing the back).
    void ShowFace();
    bool showsFace() const;
    // Tint as "RRGGBBAA".
    void setTint(const std::string& hex);
    engine::Color tint() const;
    // The gold rim of a card the local player may play now (only on his turn).
    void markPlayable(bool on);
    bool markedPlayable() const;
    // Whether the view takes touches at all (only the local hand's views do).
    void setInputEnabled(bool on);
    // Plays clip 0 (deal) or 1 (throw) when sound is on.
    void playClip(int index);

    // A card dealt to another seat: flies to `target` (world) after `delay`, shrinking, then goes.
    void OppCardDistribute(engine::Vec3 target, double delay);
    void FinishAnim();

    // --- touch handling and throwing (CardCellTouch.cpp) ---
    void onPointerEnter(const engine::PointerEvent& e) override;
    void onPointerClick(const engine::PointerEvent& e) override;
    void onBeginDrag(const engine::PointerEvent&) override {}
    void onDrag(const engine::PointerEvent&) override {}
    void onEndDrag(const engine::PointerEvent& e) override;
    // Every view hears every tap: the tapped card toggles, any other raised card goes down.
    void OncardTap(const std::string& name);
    void CardUp();
    void CardDown();
    void updateCardPosition(float y);
    void onCompleteCardAnim();
    void ThrowCard();

protected:
    void awake() override;
    // A card has no start or update: out of the scene's per-frame list, the cards, which come,
    // go and change order all game, do not make the scene gather that list again. A card that
    // needs an update one day must drop this.
    bool wantsUpdate() const override { return false; }
    void onDestroy() override;
    void onEnable() override;
    void onDisable() override;

private:
    // A click or a swipe may throw: the view takes touches, the card is playable, it is our turn.
    bool mayThrow() const;
    CARD emptyCard_;
    engine::Signal<std::string>::Id tapSlot_ = 0;
};

// The hand order of card views, the same as the card list's (model/CardSort.h).
std::vector<CardCell*>& SortCardCellList(std::vector<CardCell*>& list);
