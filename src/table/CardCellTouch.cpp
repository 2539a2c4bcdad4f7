// Touching, raising and throwing a card of the local hand.
#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Tween.h"
#include "table/CardCell.h"
#include "table/PlayUI.h"

namespace {
constexpr double kDoubleTapSeconds = 0.4;
constexpr double kRaiseSeconds = 0.1;
constexpr int kHintMaxShows = 5;
constexpr const char* kHintText = "Double tap or Swipe to throw card.";
}  // namespace

void CardCell::onEnable() {
    // Slot 0 means not connected. A second connection would run OncardTap twice for one tap and
    // undo the toggle.
    if (GS::Inst && tapSlot_ == 0)
        tapSlot_ = GS::Inst->OnCardTap.connect([this](const std::string& name) { OncardTap(name); });
}

void CardCell::onDisable() {
    if (GS::Inst && tapSlot_ != 0) GS::Inst->OnCardTap.disconnect(tapSlot_);
    tapSlot_ = 0;
}

bool CardCell::mayThrow() const {
    return isAbleToclick && card_Btn && card_Btn->interactable() && PlayUI::Inst && PlayUI::Inst->isMyTurn;
}

// Raising needs no turn, only that the card is clickable and the deal is over.
void CardCell::onPointerEnter(const engine::PointerEvent&) {
    if (!isAbleToclick || (PlayUI::Inst && PlayUI::Inst->isDistribution)) return;
    GS::Inst->CardTap(_card->card_name);
}

void CardCell::onPointerClick(const engine::PointerEvent& e) {
    if (!mayThrow()) return;
    // Clicks at 5.0 and 5.3 are 0.3 s apart, under 0.4, and throw the card. Clicks refused by
    // mayThrow are not recorded, so they cannot serve as the first of a pair.
    if (e.clickTime - lastTimeClick < kDoubleTapSeconds) {
        ThrowCard();
    } else {
        GS* gs = GS::Inst;
        gs->CardTap(_card->card_name);
        engine::Preferences& prefs = engine::prefs();
        const int shown = prefs.getInt("showCount", 0);
        // The hint comes at random, only once _Count has passed 3, and stops when the stored count
        // reaches 5.
        if (PlayUI::Inst->random.Range(0, 9) <= 3 && shown <= kHintMaxShows - 1 && gs->_Count > 3) {
            prefs.setInt("showCount", shown + 1);
            gs->ShowToastMsg(kHintText, 2);
            prefs.save();
        }
        ++gs->_Count;
    }
    lastTimeClick = e.clickTime;
}

void CardCell::onEndDrag(const engine::PointerEvent&) {
    if (mayThrow()) ThrowCard();
}

void CardCell::OncardTap(const std::string& name) {
    if (name == _card->card_name) {
        if (isCardUp) {
            CardDown();
        } else {
            CardUp();
        }
        // Flipped after the tween is set up; onCompleteCardAnim reads the new value when the
        // movement ends.
        isCardUp = !isCardUp;
    } else if (isCardUp) {
        isCardUp = false;
        CardDown();
    }
}

void CardCell::CardUp() {
    setTint(GS::Inst->card_colors.Selected);
    engine::tweens()
        .value(node(), cardinitY, cardinitY + cardUpFactor, kRaiseSeconds,
               [this](float y) { updateCardPosition(y); })
        .setEase(engine::Ease::OutExpo)
        .onComplete([this] { onCompleteCardAnim(); });
}

void CardCell::CardDown() {
    engine::tweens()
        .value(node(), cardinitY + cardUpFactor, cardinitY, kRaiseSeconds,
               [this](float y) { updateCardPosition(y); })
        .setEase(engine::Ease::InExpo)
        .onComplete([this] { onCompleteCardAnim(); });
}

// Only the height changes, so the card keeps its x place in the hand.
void CardCell::updateCardPosition(float y) {
    const engine::Vec3 at = node()->localPosition();
    node()->setLocalPosition({at.x, y, 0});
}

void CardCell::onCompleteCardAnim() {
    // A raised card keeps its Selected tint; only a lowered one returns to the normal or disabled
    // colour.
    if (isCardUp) return;
    const CardColor& colors = GS::Inst->card_colors;
    setTint(card_Btn && !card_Btn->interactable() ? colors.NormalDisable : colors.Normal);
}

// The order matters. Killing the tweens stops a raise or lowering still under way, isCardUp must
// be false or onCompleteCardAnim would leave the Selected tint, and isMyTurn is cleared before the
// throw is passed on so that mayThrow refuses another.
void CardCell::ThrowCard() {
    engine::killTweens(node());
    isCardUp = false;
    if (PlayUI::Inst) PlayUI::Inst->isMyTurn = false;
    onCompleteCardAnim();
    if (PlayUI::Inst) PlayUI::Inst->UserPickThrowCard(_card->card_name);
}
