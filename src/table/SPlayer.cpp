/*
 * Builds and runs one seat at the table. makeTemplate creates the node tree, and awake finds its
 * parts again by path, so a node renamed in one must be renamed in the other. While enabled, a
 * seat listens to PlayUI's timer signal: the seat whose player id matches starts TurnTimer, and
 * any other seat stops its routines and hides its ring. The ring runs only while isTurn holds, a
 * flag that PlayUI::PlayerTurn sets. Separately, a repeating call counts down a camera pause and
 * resumes the video through PlayUI's hooks when it ends.
 */
#include "table/SPlayer.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "profile/IMGLoader.h"
#include "table/PlayUI.h"
#include "table/PlayUILayout.h"
#include "table/TableArt.h"

namespace {
constexpr float kRightSeatPanelX = -70;
constexpr float kLeftSeatDealerX = -62;
constexpr float kLeftSeatPileX = -70;
constexpr engine::Vec2 kCountPanelSize{64, 34};
constexpr double kCameraPauseSeconds = 30;
constexpr float kRingPulseFrom = 0.7f;

engine::Node* addImage(engine::Node* parent, const std::string& name, const std::string& sprite,
                       engine::Vec2 size, engine::Vec3 at = {}) {
    engine::Node* n = parent->createChild(name);
    n->setSize(size);
    n->setLocalPosition(at);
    auto* image = n->addComponent<engine::Image>(tableSprite(sprite));
    // Decorations must not catch clicks; the profile picture turns this back on for its button.
    image->setRaycastTarget(false);
    return n;
}

engine::Label* addLabel(engine::Node* parent, const std::string& name, engine::Vec3 at, float fontSize,
                        engine::Vec2 size = {160, 30}) {
    engine::Node* n = parent->createChild(name);
    n->setLocalPosition(at);
    n->setSize(size);
    auto* label = n->addComponent<engine::Label>();
    label->setFontSize(fontSize);
    return label;
}
}  // namespace

engine::Template<SPlayer> SPlayer::makeTemplate() {
    return engine::Template<SPlayer>([](engine::Node* parent) {
        engine::Node* root = parent->createChild("SPlayer");
        root->setSize({150, 150});

        engine::Node* glow = addImage(root, "winGlow", kArtSeatGlow, {176, 176});
        glow->setActive(false);
        engine::Node* ring = addImage(root, "turnIndicator", kArtTurnRing, {150, 150});
        ring->getComponent<engine::Image>()->setFillMethod(engine::FillMethod::Radial360);
        ring->setActive(false);

        engine::Node* bg = addImage(root, "_userBG", kArtSeatBackground, {132, 132});
        bg->addComponent<engine::GroupOpacity>();
        engine::Node* pic = addImage(bg, "profilePic", kArtDefaultProfile, {112, 112});
        pic->getComponent<engine::Image>()->setRaycastTarget(true);
        pic->addComponent<IMGLoader>()->setRound(true);
        pic->addComponent<engine::Button>();
        engine::Node* video = addImage(bg, "videoSurface", kArtDefaultProfile, {112, 112});
        video->setActive(false);

        addLabel(root, "playerNameTxt", {0, -82, 0}, kSeatFont)->setRichText(false);  // names are plain text
        addLabel(root, "playerChipTxt", {0, -108, 0}, kSeatFont);

        // The turn's seconds, over the picture and inside the ring, on a dim that keeps them legible.
        engine::Node* dim = addImage(root, "turnDim", kArtTurnDim, {112, 112});
        // EnableTimer reaches this node as the parent of turnSecondsTxt, so the label must stay
        // its direct child.
        dim->setActive(false);
        addLabel(dim, "turnSecondsTxt", {}, kSeatSecondsFont, {96, 52})
            ->setColor(style::color(style::kTextPrimary));

        engine::Node* countPanel =
            addImage(root, "CardCountPanel", kArtCountPanel, kCountPanelSize, {70, 40, 0});
        addImage(countPanel, "cardBack", kArtCountCardBack, {18, 26}, {-16, 0, 0});
        // ShowPlayerChip moves the whole panel as this label's parent, so the label must stay
        // directly under it.
        addLabel(countPanel, "playerCardCountTxt", {11, 0, 0}, kSeatFont, {38, 34})->setText("0");
        engine::Node* gift = addImage(root, "GiftImage", kArtGiftSlot, {48, 48}, {70, -30, 0});
        gift->setActive(false);

        engine::Node* dealer =
            addImage(root, "dealerTag", kArtDealerTag, {40, 40}, {kLeftSeatDealerX, 52, 0});
        dealer->setActive(false);
        engine::Node* pile = addImage(root, "pileMark", kArtPileMark, {44, 44}, {kLeftSeatPileX, -30, 0});
        pile->setActive(false);
        engine::Node* place = addImage(root, "placeBadge", kArtPlaceBadge, kPlaceBadgeSize, {0, -30, 0});
        addLabel(place, "placeTxt", {}, kSeatFont, kPlaceTextSize)->setColor(style::color(style::kTextOnGold));
        place->setActive(false);

        engine::Label* camera = addLabel(root, "CameraText", {0, 92, 0}, kSeatFont, {260, 34});
        camera->node()->setActive(false);

        root->createChild("chipsBlast")->addComponent<engine::ParticleEmitter>();
        root->createChild("chipsObj")->setActive(false);
        root->createChild("bidSelectObj")->setActive(false);
        root->addComponent<engine::SoundSource>();
        return root->addComponent<SPlayer>();
    });
}

void SPlayer::awake() {
    engine::Node* root = node();
    _userBG = root->findChild("_userBG")->getComponent<engine::GroupOpacity>();
    videoSurface = root->findChild("_userBG/videoSurface");
    winGlow = root->findChild("winGlow");
    chipsBlast = root->findChild("chipsBlast")->getComponent<engine::ParticleEmitter>();
    engine::Node* pic = root->findChild("_userBG/profilePic");
    profilePic = pic->getComponent<IMGLoader>();
    pic->getComponent<engine::Button>()->onClick = [this] { OnProfileViewClick(); };
    dealerTag = root->findChild("dealerTag")->getComponent<engine::Image>();
    turnIndicator = root->findChild("turnIndicator")->getComponent<engine::Image>();
    chipsObj = root->findChild("chipsObj");
    bidSelectObj = root->findChild("bidSelectObj");
    playerCardCountTxt = root->findChild("CardCountPanel/playerCardCountTxt")->getComponent<engine::Label>();
    playerNameTxt = root->findChild("playerNameTxt")->getComponent<engine::Label>();
    playerChipTxt = root->findChild("playerChipTxt")->getComponent<engine::Label>();
    CameraText = root->findChild("CameraText")->getComponent<engine::Label>();
    _playerSFX = root->getComponent<engine::SoundSource>();
    GiftImage = root->findChild("GiftImage")->getComponent<engine::Image>();
    turnSecondsTxt = root->findChild("turnDim/turnSecondsTxt")->getComponent<engine::Label>();
    pileMark = root->findChild("pileMark");
    placeTxt = root->findChild("placeBadge/placeTxt")->getComponent<engine::Label>();

    userInfo = TableUserData{};
    root->setLocalScale(engine::Vec3::uniform(kSeatScale));
}

// timerConnected_ keeps a seat from subscribing twice. If there is no table yet the flag stays
// false, and the next enable tries again.
void SPlayer::onEnable() {
    if (PlayUI::Inst && !timerConnected_) {
        timerSlot_ = PlayUI::Inst->onTimerStart.connect(
            [this](const std::string& id, double seconds) { OnTimerStart(id, seconds); });
        timerConnected_ = true;
    }
}

// The table may be gone before its seats. The flag is cleared either way, so a later enable can
// connect to the table that exists then.
void SPlayer::onDisable() {
    if (PlayUI::Inst && timerConnected_) PlayUI::Inst->onTimerStart.disconnect(timerSlot_);
    timerConnected_ = false;
}

bool SPlayer::isLocalUser() const {
    return GS::Inst && _player._id == GS::Inst->_myDetail._id;
}

// Seats 3 and 4 are mirrored: the count panel and gift go from x 70 to -70, the dealer mark from
// -62 to 62 and the pile mark from -70 to 70. The positions are absolute, so calling this again
// for the same seat changes nothing more.
void SPlayer::ShowPlayerChip() {
    if (posSeatIndex == 3 || posSeatIndex == 4) {
        auto toX = [](engine::Node* n, float x) {
            engine::Vec3 p = n->localPosition();
            n->setLocalPosition({x, p.y, p.z});
        };
        toX(playerCardCountTxt->node()->parent(), kRightSeatPanelX);
        toX(GiftImage->node(), kRightSeatPanelX);
        // The panel now sits where the dealer mark and the pile mark were: they change sides.
        toX(dealerTag->node(), -kLeftSeatDealerX);
        toX(pileMark, -kLeftSeatPileX);
    }
    playerNameTxt->setText(_player.username);
    playerChipTxt->setText(GS::FormatNumber(_player.chips));
}

void SPlayer::UpdateCardCount() {
    playerCardCountTxt->setText(std::to_string(userInfo.player_cards.size()));
}

void SPlayer::ImageUpdate() {
    profilePic->setOwner(_player.username, avatarColourAtTable(_player._id));
    profilePic->LoadIMG(_player.profilePicUrl, _player.isRobo);
}

// Walks the palette from the player's own colour and wraps at its end: with own colour 2, and 2
// and 3 taken, the result is 4 if the palette has it. This seat is left out of the search so that
// its present colour does not block itself. When every colour is taken the own colour is used, so
// two seats can then match. The result depends on which seats already have an owner.
int SPlayer::avatarColourAtTable(const std::string& playerId) const {
    // The player's own colour unless another seat already wears it: then the next free one, so
    // that no two seats look alike.
    std::vector<bool> taken(style::kAvatarColourCount, false);
    if (PlayUI* table = PlayUI::Inst)
        for (const SPlayer* seat : table->playersData)
            if (seat && seat != this && seat->profilePic && seat->profilePic->ownerColour() >= 0)
                taken[static_cast<std::size_t>(seat->profilePic->ownerColour())] = true;
    const int own = avatarColourOf(playerId);
    for (int step = 0; step < style::kAvatarColourCount; ++step) {
        const int colour = (own + step) % style::kAvatarColourCount;
        if (!taken[static_cast<std::size_t>(colour)]) return colour;
    }
    return own;
}

// Empties the seat's hand and turn state but leaves _player and posSeatIndex as they are. The
// argument has no effect.
void SPlayer::Clear_ResetPlayer(bool /*flag*/) {
    userInfo.player_cards = CardList{};
    // The label is written from player_cards, so the list has to be emptied first for it to show
    // 0.
    UpdateCardCount();
    isActive = false;
    // A turn timer still running sees this when it next resumes, leaves its loop and hides the
    // ring.
    isTurn = false;
    _userBG->setAlpha(1);
    userInfo = TableUserData{};
    ResetPlayerBidandDealer();
}

// Hides the mark by scale and leaves its active flag alone. The template starts the node inactive,
// so showing the mark takes both an active node and a restored scale.
void SPlayer::ResetPlayerBidandDealer() {
    dealerTag->node()->setLocalScale(engine::Vec3::zero());
}

void SPlayer::showChipsAnim() {
    chipsBlast->emit(15);
}

// The name "Computer", not the isRobo flag, decides that a seat has no profile to ask for.
void SPlayer::OnProfileViewClick() {
    if (_player.username == "Computer") return;
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10.0, "");
    GS::Inst->SocketHandler_OnSocketEmit("userProfile", Json{{"userId", _player._id}});
}

// Cancelling first makes a repeated toggle restart the countdown instead of running two at once.
void SPlayer::ShowCameraTimer() {
    cancelInvoke("UpdateCameraOnTimer");
    if (_isVideoMute) {
        StartCameraOnTimer(kCameraPauseSeconds);
        CameraText->node()->setActive(true);
    } else {
        CameraText->node()->setActive(false);
    }
}

void SPlayer::StartCameraOnTimer(double seconds) {
    CameraOnTimeSpan = seconds;
    // The first tick comes a second later, so the starting time is written here.
    writeCameraText();
    invokeRepeating("UpdateCameraOnTimer", 1.0, 1.0, [this] { UpdateCameraOnTimer(); });
}

// A pause of 30 shows 00:30, reaches 00:00 on the 30th tick and ends on the 31st, so the zero
// stays up for a second.
void SPlayer::UpdateCameraOnTimer() {
    if (CameraOnTimeSpan > 0) {
        CameraOnTimeSpan -= 1;
        writeCameraText();
        return;
    }
    cancelInvoke("UpdateCameraOnTimer");
    CameraText->node()->setActive(false);
    // A pause already lifted in the meantime only hides the text, and no resume hook is called.
    if (_isVideoMute) {
        _isVideoMute = false;
        if (!PlayUI::Inst) return;
        if (isLocalUser()) {
            PlayUI::Inst->hooks.resumeLocalVideo();
        } else {
            PlayUI::Inst->hooks.resumeRemoteVideo(_player._id);
        }
    }
}

void SPlayer::writeCameraText() {
    // Negative time counts as zero, and the rest is rounded to whole seconds: 90 is written as
    // 01:30.
    long total = std::lround(std::max(0.0, CameraOnTimeSpan));
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
    CameraTimer = text;
    CameraText->setText("Camera will open again in " + CameraTimer);
}

// An empty id never matches, so a seat without a player id cannot start a ring.
void SPlayer::OnTimerStart(const std::string& id, double seconds) {
    if (!id.empty() && id == _player._id) {
        // A second turn in a row restarts the ring rather than racing the first timer.
        if (turnRoutine_) stopRoutine(turnRoutine_);
        turnRoutine_ = startRoutine(TurnTimer(seconds));
        return;
    }
    // A stopped routine never reaches its own clean-up, so the ring is hidden here.
    // stopAllRoutines ends every routine of this seat, so any other routine started on it would be
    // cut off by another player's turn as well.
    EnableTimer(false);
    stopAllRoutines();
    turnRoutine_ = 0;
}

// Fill and tint are reset whether the ring goes on or off, so a turn that ended while pulsing
// leaves no colour behind for the next one.
void SPlayer::EnableTimer(bool on) {
    turnIndicator->setFillAmount(0);
    turnIndicator->setTint(engine::Color::green());
    winGlow->setActive(on);
    turnIndicator->node()->setActive(on);
    turnSecondsTxt->node()->parent()->setActive(on);
}

// Whole seconds, rounded up: a turn of 30 shows 30 at its start and 1 in its last second (the
// small allowance keeps a fill's rounding from showing one more).
void SPlayer::showSecondsLeft(double seconds) {
    // At zero the allowance gives the ceiling of a tiny negative number, which still converts to
    // 0.
    turnSecondsTxt->setText(std::to_string(static_cast<long>(std::ceil(std::max(0.0, seconds) - 1e-9))));
}

float SPlayer::turnFill() const {
    return turnIndicator->fillAmount();
}

// Adds each frame's share of the turn to fill: at 30 seconds the rate is 1/30, so about 21 seconds
// bring it to 0.7, where the pulse begins. It follows game time, so the ring advances only as that
// clock does.
engine::Routine SPlayer::TurnTimer(double seconds) {
    EnableTimer(true);
    const engine::Clock& clock = engine::Engine::current()->clock();
    double fill = 0;
    // A turn without time left shows a full ring for one frame.
    const double rate = seconds > 0 ? 1.0 / seconds : 0;
    // The rate is 0 here to avoid dividing by zero, so fill has to start at 1 or the loop would
    // run until isTurn is cleared.
    if (seconds <= 0) fill = 1;
    showSecondsLeft(seconds);
    while (isTurn) {
        fill += clock.gameDelta() * rate;
        turnIndicator->setFillAmount(static_cast<float>(fill));
        // The last frame can carry fill past 1; the cap keeps the seconds left from going below
        // zero.
        showSecondsLeft(seconds * (1 - std::min(1.0, fill)));
        if (turnIndicator->fillAmount() > kRingPulseFrom) {
            float t = engine::pingPong(static_cast<float>(clock.gameTime()), 1.0f);
            turnIndicator->setTint(engine::lerp(engine::Color::red(), engine::Color::blue(), t));
        }
        co_await engine::nextShownFrame();
        // Tested after the wait, so the full ring is on screen for a frame before it is hidden.
        if (fill >= 1) break;
    }
    // Reached both when time runs out and when isTurn is cleared, but not when the routine is
    // stopped from outside.
    EnableTimer(false);
    turnRoutine_ = 0;
}
