/*
 * Builds the node of a single card and drives its look, sound and deal flight. makeTemplate puts
 * the image, button, rim and sound source on the node; awake looks them up again and keeps
 * pointers that the other methods use. The card itself is reached through _card, which decides the
 * face picture and the sort order.
 */
#include "table/CardCell.h"

#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Tween.h"
#include "model/CardColor.h"
#include "model/CardSort.h"
#include "table/CardFaceArt.h"
#include "table/TableArt.h"

CardCell* CardCell::Inst = nullptr;

namespace {
constexpr float kOpponentCardScale = 0.7f;
constexpr double kDealFlightSeconds = 0.3;
constexpr const char* kPlayableRimNode = "playableRim";

// One picture for every view and every engine of the process, painted on its first draw.
const engine::SpriteRef& playableRimSprite() {
    static const engine::SpriteRef rim = engine::Sprite::painted(
        "Table/playableRim", kCardArtWidth, kCardArtHeight, [] { return drawPlayableRim().rgba; });
    return rim;
}
}  // namespace

// Until a real card is assigned, _card points at the view's own empty card, so code that reads it
// does not meet a null pointer.
CardCell::CardCell() : _card(&emptyCard_) {}

engine::Template<CardCell> CardCell::makeTemplate() {
    return engine::Template<CardCell>([](engine::Node* parent) {
        engine::Node* root = parent->createChild("CardCell");
        root->setSize({kCardViewWidth, kCardViewHeight});
        root->addComponent<engine::Image>(tableSprite(kArtCardBack));
        // A card that may not be played is dimmed by its tint alone (the renderer's darker
        // disabled look on top would turn red ink brown).
        root->addComponent<engine::Button>()->setDimsWhenDisabled(false);
        // The rim lies over the card at the same size, so it takes no raycasts; touches must reach
        // the card's own image.
        engine::Node* rim = root->createChild(kPlayableRimNode);
        rim->setSize({kCardViewWidth, kCardViewHeight});
        rim->addComponent<engine::Image>(playableRimSprite())->setRaycastTarget(false);
        rim->setActive(false);
        auto* sound = root->addComponent<engine::SoundSource>();
        sound->clips = {engine::SoundClip{kSoundDeal}, engine::SoundClip{kSoundThrow}};
        // Added last, so the image, button and sound source are already on the node when awake
        // looks for them.
        return root->addComponent<CardCell>();
    });
}

void CardCell::awake() {
    Inst = this;
    card_Img = node()->getComponent<engine::Image>();
    card_Btn = node()->getComponent<engine::Button>();
    _sound = node()->getComponent<engine::SoundSource>();
    if (_sound) _clips = _sound->clips;
}

void CardCell::onDestroy() {
    // A newer card may have taken Inst since, and that pointer must survive the end of an older
    // one.
    if (Inst == this) Inst = nullptr;
}

void CardCell::ShowFace() {
    // Without a face picture the view keeps the one it has.
    if (_card && _card->card_sprite.sprite()) card_Img->setSprite(_card->card_sprite.sprite());
}

bool CardCell::showsFace() const {
    return _card && card_Img->sprite() && card_Img->sprite() == _card->card_sprite.sprite();
}

void CardCell::setTint(const std::string& hex) {
    TableColor c = HexToColor(hex);
    card_Img->setTint({c.r, c.g, c.b, c.a});
}

engine::Color CardCell::tint() const { return card_Img->tint(); }

void CardCell::markPlayable(bool on) {
    if (engine::Node* rim = node()->findChild(kPlayableRimNode)) rim->setActive(on);
}

bool CardCell::markedPlayable() const {
    const engine::Node* rim = node()->findChild(kPlayableRimNode);
    return rim && rim->activeSelf();
}

void CardCell::setInputEnabled(bool on) {
    setEnabled(on);
    card_Img->setRaycastTarget(on);
}

void CardCell::playClip(int index) {
    if (!GS::Inst || !GS::Inst->isSound || !_sound) return;
    if (index < 0 || static_cast<size_t>(index) >= _clips.size()) return;
    _sound->setClip(_clips[static_cast<size_t>(index)]);
    _sound->play();
}

// Both tweens share the delay and the 0.3 s duration, so move and shrink end together: with a
// delay of 0.6 the card lands at 0.9 s.
void CardCell::OppCardDistribute(engine::Vec3 target, double delay) {
    // An opponent's card that landed only goes out of sight: a headless run, which draws nothing,
    // need not wake for each of the deal's landings.
    engine::tweens()
        .move(node(), target, kDealFlightSeconds)
        .setDelay(delay)
        .onComplete([this] { FinishAnim(); })
        .setCompletionMayWait();
    engine::tweens()
        .scale(node(), engine::Vec3::uniform(kOpponentCardScale), kDealFlightSeconds)
        .setDelay(delay)
        .setEase(engine::Ease::OutExpo);
}

// The view goes with its node, so no pointer to it may be used after the landing.
void CardCell::FinishAnim() { node()->destroy(); }

// The list must hold no null views, as the key is read through each pointer.
std::vector<CardCell*>& SortCardCellList(std::vector<CardCell*>& list) {
    return sortHandOrder(list, [](CardCell* cell) { return cell->_card; });
}
