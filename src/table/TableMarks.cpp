/*
 * Creates the marks that explain the hand in play and keeps them matching the table. addTo builds
 * them once, hidden where they depend on play, and places each in the draw order. From then on
 * update reads the cards, seats, scores and pot label of PlayUI every frame and only shows, hides,
 * moves or relabels what exists. Nothing is pushed in from outside, so a change to the table's
 * state shows at the next update.
 */
#include "table/TableMarks.h"

#include <algorithm>
#include <array>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/scene/Widgets.h"
#include "model/CARD.h"
#include "table/CardCell.h"
#include "table/PlayUI.h"
#include "table/PlayUILayout.h"
#include "table/SPlayer.h"
#include "table/TableArt.h"

namespace {

// A mark is a picture that never takes a touch from what lies under it.
engine::Image* mark(engine::Node* parent, const std::string& name, const std::string& sprite,
                    engine::Vec2 size, engine::Vec3 at = {}) {
    engine::Image* image = ui::image(parent, name, sprite, at, size);
    image->setRaycastTarget(false);
    return image;
}

// Puts `n` right after `after` among its siblings, so it is drawn just above it.
void drawAbove(engine::Node* n, const engine::Node* after) {
    // The result is right when n comes later in the list than `after`, as a newly appended child
    // does; moving n up from an earlier place would shift `after` itself.
    n->setSiblingIndex(after->siblingIndex() + 1);
}

const std::string& placeText(const loc::playing& texts, int place) {
    const std::array<const std::string*, 5> places{&texts.Place1st, &texts.Place2nd, &texts.Place3rd,
                                                   &texts.Place4th, &texts.Place5th};
    // The clamp keeps the index inside the array: place 7 reads as the fifth text, and 0 as the
    // first.
    return *places[static_cast<size_t>(std::clamp(place, 1, 5) - 1)];
}

// Called every frame, so an unchanged text is left alone.
void setTextIfChanged(engine::Label* label, const std::string& text) {
    if (label->text() != text) label->setText(text);
}

}  // namespace

TableMarks* TableMarks::addTo(PlayUI* table) {
    engine::Node* root = table->node();
    TableMarks* marks = root->addComponent<TableMarks>();
    // update uses table_ without a check, so it has to be set before the first frame reaches the
    // component.
    marks->table_ = table;

    engine::Image* rim = mark(root, "leadRim", kArtLeadRim, {kCardViewWidth + 10, kCardViewHeight + 10});
    drawAbove(rim->node(), table->DeckcardParent);
    rim->node()->setActive(false);
    marks->leadRim = rim->node();

    // The "k" picture only fills the slot while the mark is hidden. ledSuitShown_ is still 0, so
    // the first led card sets the right one.
    marks->ledSuit = mark(root, "ledSuit", kArtLedSuitPrefix + std::string("k"), {kLedSuitSize, kLedSuitSize},
                          kLedSuitPosition);
    drawAbove(marks->ledSuit->node(), table->deckCardRef);
    marks->ledSuit->node()->setActive(false);

    engine::Node* pot = table->tableAmountTxt->node()->parent();
    engine::Image* area = mark(pot, "potArea", kArtPotArea, kPotAreaSize, kPotAreaPosition);
    area->node()->setAsFirstSibling();
    marks->potArea = area->node();

    engine::Image* turn = mark(root, "YourTurn", kArtYourTurn, kYourTurnSize, kYourTurnPosition);
    drawAbove(turn->node(), table->_playerParent);
    marks->yourTurnTxt = ui::label(turn->node(), "yourTurnTxt", "", {}, kYourTurnSize, style::kFontButton);
    marks->yourTurnTxt->setColor(style::color(style::kTextOnGold));
    turn->node()->setActive(false);
    return marks;
}

void TableMarks::update(double /*dt*/) {
    PlayUI& t = *table_;
    const loc::playing& texts = GS::Inst->_localData.playing;

    // The first card in the list is the led one; an empty list hides the mark.
    const CARD* led = t.TableDeckCardList.empty() ? nullptr : t.TableDeckCardList.front();
    ledSuit->node()->setActive(led != nullptr);
    // The picture is looked up only when the suit letter changes: "k-3" after "k-14" keeps it,
    // even if the mark was hidden in between.
    if (led && !led->card_name.empty() && led->card_name[0] != ledSuitShown_) {
        ledSuitShown_ = led->card_name[0];
        ledSuit->setSprite(tableSprite(kArtLedSuitPrefix + led->card_name.substr(0, 1)));
    }

    // The rim follows its card's flight, drawn above every table card.
    const CardCell* leader = nullptr;
    // If several cards are flagged high, the last in the list gets the rim.
    for (const CardCell* view : t._TableDeckCardlist)
        if (view->_card->isHigh) leader = view;
    leadRim->setActive(leader != nullptr);
    if (leader) {
        const engine::Node* card = leader->node();
        leadRim->setLocalPosition(card->localPosition());
        leadRim->setLocalEulerAngles(card->localEulerAngles());
        leadRim->setLocalScale(card->localScale());
    }

    for (SPlayer* seat : t.playersData) {
        // Without a leader this turns the mark off at each seat.
        seat->pileMark->setActive(leader && leader->_card->_deckindex == seat->posSeatIndex);
        const int place = t.tableScore.outPlace(seat->_player._id);
        seat->placeTxt->node()->parent()->setActive(place > 0);
        if (place > 0) setTextIfChanged(seat->placeTxt, placeText(texts, place));
    }

    yourTurnTxt->node()->parent()->setActive(t.isMyTurn);
    setTextIfChanged(yourTurnTxt, texts.YourTurn);

    // A caption without an amount says nothing: the pot shows once chips are in it.
    const std::string& amount = t.tableAmountTxt->text();
    // Formatted once and kept, because the comparison runs every frame.
    static const std::string zero = GS::FormatNumber(0);
    const bool potShown = !amount.empty() && amount != zero;
    potArea->setActive(potShown);
    // The label hides itself here, yet its text is still read each frame, so a new amount brings
    // the pot back.
    t.tableAmountTxt->node()->setActive(potShown);
    t.Bet->node()->setActive(potShown);
}
