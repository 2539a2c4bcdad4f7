/*
 * Shows the panel in which the player buys or selects a profile picture. Create() builds the panel
 * with one AvatarRend row per avatar, and a click on a row applies the choice locally at once and
 * sends "buyAvatar". What the click changed waits in pending() until the server answers: a reply
 * discards the oldest entry, an error envelope takes it back. RegisterEvents() has to run for
 * those answers to be handled, and they may arrive after the panel is gone.
 */
#include "profile/AvatarUI.h"

#include <algorithm>
#include <deque>
#include <random>

#include "core/AlertUI.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "profile/ProfileUI.h"

// Null while no panel exists, so code that may run after closing tests it first.
AvatarUI* AvatarUI::Inst = nullptr;
engine::Hook<void()> AvatarUI::showInterstitial{"AvatarUI.ShowInterstitial"};
// When set, it replaces the random draw, which makes the outcome predictable. It should return 0
// to 99 like the draw it stands in for.
std::function<int()> AvatarUI::advertDraw;

namespace {
constexpr float kRowWidth = 200;
constexpr float kRowHeight = 230;
constexpr int kColumns = 5;

// What a sent "buyAvatar" changed, to take it back when the server refuses it.
struct PendingAvatar {
    int index = 0;
    // True only if this click added the avatar to the purchased list, so undoing a mere selection
    // does not take away an avatar owned before.
    bool bought = false;
    std::string previousPicture;
    engine::SpriteRef previousSprite;
};
// Oldest request first. Answers are matched to entries by order alone, since the handlers do not
// look at an index in the answer.
std::deque<PendingAvatar>& pending() {
    static std::deque<PendingAvatar> list;
    return list;
}

bool owns(int index) {
    const auto& list = GS::Inst->PurchasedAvatarList;
    return std::find(list.begin(), list.end(), index) != list.end();
}

int drawPercent() {
    if (AvatarUI::advertDraw) return AvatarUI::advertDraw();
    static std::mt19937 rng{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(rng);
}

// Restores the data first and then redraws, because the views read it from GS. The panel and the
// profile view may both be closed by now.
void takeBack(const PendingAvatar& p) {
    GS* gs = GS::Inst;
    if (p.bought) std::erase(gs->PurchasedAvatarList, p.index);
    gs->_myDetail.profilePicUrl = p.previousPicture;
    gs->profilePic = p.previousSprite;
    gs->hooks.DashboardDataUI();
    if (ProfileUI::Inst) ProfileUI::Inst->ShowOwnPicture();
    if (AvatarUI::Inst) AvatarUI::Inst->Refresh();
}
}  // namespace

void AvatarUI::RegisterEvents(GS& gs) {
    // A leftover entry would be matched with the first new answer and shift all the later ones.
    pending().clear();
    gs.registerHandler("buyAvatar", [](const Json&) {
        // The change was already applied when the row was clicked, so success only discards the
        // undo record.
        if (!pending().empty()) pending().pop_front();
    });
    gs.ErrorEnvelopeArrived.connect([](const std::string& eventName, const std::string&) {
        if (eventName != "buyAvatar" || pending().empty()) return;
        // Copied, because pop_front() destroys the element.
        PendingAvatar p = pending().front();
        pending().pop_front();
        takeBack(p);
    });
}

AvatarUI* AvatarUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "AvatarUI", {0, 0, 0}, ui::kCanvasSize);
    auto* a = root->addComponent<AvatarUI>();
    a->_blurBG = root->addComponent<engine::GroupOpacity>();
    ui::backdrop(root, "Dim", "", style::color(style::kDim));
    ui::image(root, "Panel", "ui/panel", {0, 0, 0}, {1140, 640});
    ui::label(root, "Title", GS::Inst->_localData.profile.UPDATEPROFILEPICTURE, {0, 280, 0}, {800, 60}, 36);
    ui::button(root, "closeBtn", "", {530, 280, 0}, {64, 64}, [a] { a->OnAvatarBtnClick("close"); });
    a->container = ui::node(root, "container", {0, -30, 0}, {1080, 500});
    a->particleRend = ui::node(root, "particleRend", {0, 0, 0}, {10, 10})->addComponent<engine::ParticleEmitter>();

    const auto& list = GS::Inst->AvatarVoList;
    // Division rounded up: 12 avatars in 5 columns give (12 + 4) / 5 = 3 rows.
    const int rowsCount = (static_cast<int>(list.size()) + kColumns - 1) / kColumns;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int col = static_cast<int>(i) % kColumns, line = static_cast<int>(i) / kColumns;
        const float x = (col - (kColumns - 1) / 2.0f) * (kRowWidth + 12);
        const float y = ((rowsCount - 1) / 2.0f - line) * (kRowHeight + 10);
        engine::Node* row = ui::node(a->container, "AvatarRend" + std::to_string(i), {x, y, 0}, {kRowWidth, kRowHeight});
        ui::image(row, "bg", "ui/panel", {0, 0, 0}, {kRowWidth, kRowHeight})->setRaycastTarget(false);
        auto* rend = row->addComponent<AvatarRend>();
        rend->owner = a;
        rend->avatar = ui::image(row, "avatar", "", {0, 30, 0}, {140, 140});
        rend->avatar->setRaycastTarget(false);
        engine::Button* buy = ui::button(row, "buyBtn", "BuyText", {0, -80, 0}, {170, 56}, [rend] { rend->onBuy(); });
        // Looked up by name and used unchecked, so the button must have a child called "BuyText".
        rend->BuyText = buy->node()->findChild("BuyText")->getComponent<engine::Label>();
        rend->coinObj = ui::node(buy->node(), "coinObj", {0, 0, 0}, {170, 56});
        ui::image(rend->coinObj, "coin", "Table/chipStack", {-55, 0, 0}, {36, 36})->setRaycastTarget(false);
        rend->priceText = ui::label(rend->coinObj, "priceText", "", {18, 0, 0}, {110, 50}, 26);
        // Comes after the widgets are assigned, as setDetails() writes to the picture, both labels
        // and coinObj.
        rend->setDetails(list[i]);
        a->rows.push_back(rend);
    }
    a->AvatarObj = a->rows.empty() ? nullptr : a->rows.front()->node();

    a->_blurBG->setAlpha(0);
    engine::tweens().alpha(root, 1, 0.6).setEase(engine::Ease::OutExpo);
    GS::Inst->CustomeEvents("AvatarUI");
    return a;
}

void AvatarUI::awake() {
    Inst = this;
}

void AvatarUI::onDestroy() {
    // If a newer panel has taken over Inst while this one was fading out, it must stay registered.
    if (Inst == this) Inst = nullptr;
}

void AvatarUI::Refresh() {
    // The avatar's id serves as its index in AvatarVoList, so ids have to match list positions.
    for (AvatarRend* r : rows) r->setDetails(GS::Inst->AvatarVoList[static_cast<std::size_t>(r->_avatarVO.id)]);
}

void AvatarUI::OnAvatarBtnClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code != "close") return;
    engine::tweens().alpha(node(), 0, 0.6).setEase(engine::Ease::OutExpo).onComplete([this] {
        // The chance is a fraction turned into whole percent: 0.25 would give 25, met by the draws
        // 0 to 24.
        if (drawPercent() < static_cast<int>(kAdvertChance * 100)) showInterstitial();
        node()->destroy();
    });
}

void AvatarRend::setDetails(const AvatarVO& vo) {
    _avatarVO = vo;
    // Ownership is worked out afresh from the purchased list, whatever state the passed record
    // carries. That is why a call after the list changes is enough to update the row.
    _avatarVO.state = owns(vo.id) ? AvatarStat::Purchased : AvatarStat::Buy;
    avatar->setSprite(vo.ImgSprite);
    priceText->setText(GS::FormatNumber(vo.price));
    BuyText->setText(_avatarVO.state == AvatarStat::Purchased ? "SELECT" : "FREE");
    const bool buy = _avatarVO.state == AvatarStat::Buy;
    coinObj->setActive(buy);
    BuyText->node()->setActive(!buy);
}

void AvatarRend::onBuy() {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    Json payload{{"index", _avatarVO.id}};
    // Taken before anything changes, so it holds the picture to go back to.
    PendingAvatar undo{_avatarVO.id, false, gs->_myDetail.profilePicUrl, gs->profilePic};
    if (_avatarVO.state == AvatarStat::Buy) {
        // A balance equal to the price is enough. On refusal nothing has been changed or sent.
        if (gs->_myDetail.chips < _avatarVO.price) {
            if (AlertUI::Inst) AlertUI::Inst->InitAlert("You do not have enough chips to change profile!");
            return;
        }
        payload["chips"] = _avatarVO.price;
        if (owner && owner->particleRend) {
            owner->particleRend->node()->setWorldPosition(coinObj->worldPosition());
            owner->particleRend->emit(AvatarUI::kBuyParticles);
        }
        // Added before setDetails(), which consults this list to switch the row from its price to
        // "SELECT".
        gs->PurchasedAvatarList.push_back(_avatarVO.id);
        undo.bought = true;
        setDetails(_avatarVO);
    } else {
        payload["chips"] = 0;
    }
    // Selecting an owned avatar is recorded too, since it sends the same event and its answer also
    // removes one entry.
    pending().push_back(undo);
    gs->SocketHandler_OnSocketEmit("buyAvatar", payload);

    _avatarVO.state = AvatarStat::Purchased;
    // An avatar from the list is stored as its id in text form, so id 7 becomes "7".
    gs->_myDetail.profilePicUrl = std::to_string(_avatarVO.id);
    gs->profilePic = _avatarVO.ImgSprite;
    gs->hooks.DashboardDataUI();
    if (ProfileUI::Inst) ProfileUI::Inst->ShowOwnPicture();
    gs->ShowToastMsg("You successfully changed profile picture", 2);
}
