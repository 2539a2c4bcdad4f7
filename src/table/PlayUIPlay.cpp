// Throwing a card: the request, the server's "throwCard" for every seat, and the flights to the
// landing spots.
//
// Decision: the throw's own error answer ("throwCard") while a play waits for the server switches
// input back on, so the alert can be touched and the player may play again; the turn was ours, so
// it is given back. An error answering another request leaves the wait alone: the server may still
// accept the throw.
#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/input/InputDispatcher.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Tween.h"
#include "engine/audio/SoundSource.h"
#include "table/CardCell.h"
#include "table/Decorations.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/TableLog.h"
#include "table/WinUI.h"

namespace {
constexpr double kOwnFlightSeconds = 0.6;
constexpr double kOppFlightSeconds = 0.5;
constexpr double kLandingScaleSeconds = 0.4;
constexpr float kTableCardScale = 0.75f;
constexpr double kTimerStopSeconds = 1;

// Removes the first entry that is this card; false when the list did not hold it.
bool removeCard(CardList& list, const CARD* card) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == card) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

// A table card from another seat starts turned the way that seat faces.
std::optional<float> startingRotation(int position) {
    switch (position) {
        case 1:
            return 270.0f;
        case 2:
            return 180.0f;
        case 3:
            return 90.0f;
        default:
            return std::nullopt;
    }
}
}  // namespace

void PlayUI::setUpCardPlay() {
    GS* gs = GS::Inst;
    auto on = [this, gs](const std::string& name, std::function<void(const Json& envelope)> fn) {
        handlerIds_.push_back(gs->registerHandler(name, std::move(fn)));
    };
    on("throwCard", [this](const Json& e) { OnThrowCard(e["data"]); });
    on("setCards", [this](const Json& e) {
        GS::Inst->PlaySFX(3);
        startRoutine(PlayerSetCards(e["data"]));
    });
    on("handWon", [this](const Json& e) { startRoutine(PlayerHandWon(e["data"])); });
    on("userWinner", [this](const Json& e) {
        GS::Inst->PlaySFX(4);
        WinnerDeclare(e["data"]);
    });
    // The slot outlives no screen: it finds the screen through Inst, which goes with it.
    gs->ErrorEnvelopeArrived.connect([](const std::string& eventName, const std::string&) {
        PlayUI* ui = PlayUI::Inst;
        if (!ui || !ui->throwPending_ || eventName != "throwCard") return;
        ui->throwPending_ = false;
        if (ui->gameEventSystem) ui->gameEventSystem->setEnabled(true);
        ui->isMyTurn = true;
        ui->UpdateUserCards();
    });
    goldenBlastShower = engine::Template<>([](engine::Node* parent) {
        engine::Node* root = parent->createChild("goldenBlastShower");
        auto* sparks = root->addComponent<engine::ParticleEmitter>();
        sparks->startColor = engine::Color{1.0f, 0.84f, 0.2f, 1.0f};
        sparks->speed = 420;
        sparks->ratePerSecond = 60;
        sparks->lifetime = 1.6f;
        sparks->play();
        auto* sound = root->addComponent<BlastAudio>();
        sound->mainSFX = root->addComponent<engine::SoundSource>();
        sound->blastClips = {engine::SoundClip{"sfx/blast1", 0.6}, engine::SoundClip{"sfx/blast2", 0.7}};
        addCelebrationPieces(root);
        return root;
    });
    if (!gs->winPrefeb) gs->winPrefeb = WinUI::makeTemplate();
}

void PlayUI::UserPickThrowCard(const std::string& name) {
    if (gameEventSystem) gameEventSystem->setEnabled(false);
    throwPending_ = true;
    GS::Inst->SocketHandler_OnSocketEmit("throwCard", Json{{"card", name}});
}

void PlayUI::cancelPendingThrow() {
    // The connection went while a throw waited for its answer: that answer never comes, and the
    // screen must not stay deaf to touches (the table arrives again as "GT", or the lobby opens).
    if (!throwPending_) return;
    throwPending_ = false;
    if (gameEventSystem) gameEventSystem->setEnabled(true);
}

void PlayUI::OnThrowCard(const Json& data) {
    if (gameEventSystem) gameEventSystem->setEnabled(true);
    throwPending_ = false;
    if (!data.is_object()) {
        tableLog("throwCard dropped: payload is not an object");
        return;
    }
    SPlayer* seat = seatBySi(GS::checkINTParseAndGetValue(data, "si", 0));
    if (!seat) return;
    const std::string name = GS::checkSTRINGParseAndGetValue(data, "card", "");
    HideLastHand();
    if (seat->isLocalUser()) {
        UserThrowCard(seat, name);
    } else {
        OppPlayerThrowCard(seat, name);
    }
    if (seat->userInfo.player_cards.empty()) tableScore.wentOut(seat->_player._id);
}

void PlayUI::UserThrowCard(SPlayer* seat, const std::string& name) {
    isMyTurn = false;
    CardCell* view = nullptr;
    for (CardCell* candidate : UserCards)
        if (candidate->_card->card_name == name) view = candidate;
    if (!view) {
        GS::Inst->ShowToastMsg("Invalid card!", 2);
        return;
    }
    if (!deckCardsRef || deckCardsRef->empty()) {
        tableLog("throwCard dropped: no landing spots yet");
        return;
    }
    if (name == seat->userInfo.highestCard) PlayVoiceSFX(2);

    view->isCardUp = false;
    view->isAbleToclick = false;
    view->playClip(1);
    std::erase(UserCards, view);
    removeCard(seat->userInfo.player_cards, view->_card);
    seat->UpdateCardCount();

    engine::Node* spot = (*deckCardsRef)[0];
    engine::Node* n = view->node();
    n->setParent(DeckcardParent, engine::KeepWorldPosition::Yes);
    n->setName("table:" + name);
    view->setInputEnabled(false);
    engine::tweens().rotateLocal(n, spot->localEulerAngles(), kOwnFlightSeconds);
    engine::tweens().move(n, spot->worldPosition(), kOwnFlightSeconds);
    engine::tweens()
        .scale(n, engine::Vec3::uniform(kTableCardScale), kLandingScaleSeconds)
        .setEase(engine::Ease::OutBounce);

    UpdateUserCards();
    AddCardIn4Card(seat, view);
    SetHighCardShadow();
    RearrangeUserCards(false);
    OnTimerStart("", kTimerStopSeconds);
}

void PlayUI::OppPlayerThrowCard(SPlayer* seat, const std::string& name) {
    CARD* card = GS::Inst->deck.getCardFromDeck(name);
    if (!card) {
        tableLog("throwCard of seat " + std::to_string(seat->_player.si) + ": \"" + name +
                 "\" is not a card of the deck; dropped");
        return;
    }
    const size_t position = static_cast<size_t>(seat->posSeatIndex);
    if (!deckCardsRef || position >= deckCardsRef->size()) {
        tableLog("throwCard dropped: no landing spot for position " + std::to_string(position));
        return;
    }
    removeCard(seat->userInfo.player_cards, card);
    seat->UpdateCardCount();

    CardCell* view = CardPrefeb.instantiate(DeckcardParent);
    view->isAbleToclick = false;
    view->setInputEnabled(false);
    engine::Node* n = view->node();
    n->setName("table:" + name);
    n->setLocalPosition(seat->node()->localPosition());
    view->playClip(1);
    if (std::optional<float> z = startingRotation(seat->posSeatIndex)) {
        engine::Vec3 euler = n->localEulerAngles();
        n->setLocalEulerAngles({euler.x, euler.y, *z});
    }
    view->_card = card;
    view->ShowFace();
    engine::Node* spot = (*deckCardsRef)[position];
    engine::tweens().rotateLocal(n, spot->localEulerAngles(), kOppFlightSeconds);
    engine::tweens().move(n, spot->worldPosition(), kOppFlightSeconds);
    engine::tweens()
        .scale(n, engine::Vec3::uniform(kTableCardScale), kLandingScaleSeconds)
        .setEase(engine::Ease::OutBounce);

    AddCardIn4Card(seat, view);
    SetHighCardShadow();
    OnTimerStart("", kTimerStopSeconds);
}
