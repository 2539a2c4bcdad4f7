/*
 * Shows request cards on a screen, at most three at a time, and keeps the rest waiting. Arrive
 * gives a card its preferred spot or another free one; show places it, and Init fills it in and
 * animates it. A button press or the end of its lifetime leads to hide, whose closing animation
 * frees the spot through spotFreed, which brings in the next waiting card. Kind 0 is a buddy
 * request, and kinds 1 and 2 are game invitations.
 */
#include "social/BuddyReqCell.h"

#include <cctype>
#include <tuple>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/core/Utf8.h"
#include "social/SocialPopup.h"
#include "profile/IMGLoader.h"

namespace {

constexpr engine::Vec2 kCardSize{440, 130};
// Kinds 1 and 2 slide in from beyond the right edge.
constexpr float kOffscreenX = 880;

// Another player's text, as valid UTF-8.
std::string text(const Json& data, const char* key) {
    return engine::utf8::sanitize(GS::checkSTRINGParseAndGetValue(data, key, ""));
}

struct Codes {
    const char* accept;
    const char* decline;
};
// Indexed by card kind. The digit in the accept code is not the kind: kind 1 sends
// "acceptinvitereq0" and kind 2 "acceptinvitereq1".
constexpr std::array<Codes, 3> kCodes{{{"acceptbuddyreq", "declinebuddyreq"},
                                       {"acceptinvitereq0", "declineinvitereq"},
                                       {"acceptinvitereq1", "declineinvitereq"}}};

}  // namespace

engine::Template<> BuddyReqCell::makeTemplate(int kind) {
    return engine::Template<>([kind](engine::Node* parent) {
        engine::Node* root = ui::node(parent, "BuddyReqCell" + std::to_string(kind), {0, 0, 0}, kCardSize);
        auto* c = root->addComponent<BuddyReqCell>();
        c->kind = kind;
        ui::image(root, "cardBG", "ui/panel", {0, 0, 0}, kCardSize);
        // Kinds 1 and 2 get no picture, so their text is wider, 270 against 190, and Init uses
        // profileImg for kind 0 only.
        const bool withPicture = kind == 0;
        if (withPicture) c->profileImg = social::picture(root, "profileImg", {-172, 0, 0}, 72);
        c->msgTxt = ui::label(root, "msgTxt", "", {withPicture ? -35.f : -75.f, 0, 0},
                              {withPicture ? 190.f : 270.f, 124}, style::kFontCaption);
        const Codes codes = kCodes[static_cast<std::size_t>(kind)];
        engine::Button* accept = ui::button(root, "acceptBtn", "acceptLbl", {142, 28, 0}, {140, 48},
                                            [c, codes] { c->onBuddyOptionClick(codes.accept); });
        engine::Button* decline = ui::button(root, "declineBtn", "declineLbl", {142, -28, 0}, {140, 48},
                                             [c, codes] { c->onBuddyOptionClick(codes.decline); });
        const auto& texts = GS::Inst->_localData.buddies;
        // The caption texts are held as pointers, so the tuples do not copy the strings.
        for (auto [button, name, text] : {std::tuple{accept, "acceptLbl", &texts.ACCEPT},
                                          std::tuple{decline, "declineLbl", &texts.DECLINE}}) {
            auto* l = button->node()->findChild(name)->getComponent<engine::Label>();
            l->setText(*text);
            l->setFontSize(style::kFontCaption);
        }
        return root;
    });
}

// Needs the card already placed and targetPos set, as show does: the current position is saved as
// the point that kinds 1 and 2 slide back to in hide.
void BuddyReqCell::Init(const Json& data, int cardKind) {
    kind = cardKind;
    sourcePos = node()->localPosition();
    if (kind == 0) {
        node()->setLocalScale(engine::Vec3::zero());
        engine::tweens().scale(node(), engine::Vec3::one(), kMoveSeconds).setEase(engine::Ease::OutBack);
        const std::string userName = text(data, "userName");
        const std::string pp = GS::checkSTRINGParseAndGetValue(data, "pp", "");
        s = text(data, "s");
        _id = text(data, "_id");
        social::showPicture(profileImg, pp);
        msgTxt->setText(userName + " send you buddy request!");
    } else {
        engine::tweens().moveLocal(node(), targetPos, kMoveSeconds);
        std::string firstLine;
        std::string gameType;
        if (kind == 2) {
            // The inviter is kept in senderUser, the field both invitation answers send as
            // "userName".
            senderUser = text(data, "inviteUser");
            firstLine = "ARE YOU WANT TO JOIN GAME!\n";
            gameType = text(data, "gameType");
        } else {
            // -1 stands for no seat given, so seat 0 remains a real seat when the answer is built.
            oppSeat = GS::checkINTParseAndGetValue(data, "oppSeat", -1);
            tableId = text(data, "tableId");
            inviteUser = text(data, "inviteUser");
            senderUser = text(data, "senderUser");
            gameType = text(data, "gameType");
            // Replaces the sent type, so a private table reads PRIVATE after the upper-casing
            // below.
            if (GS::checkINTParseAndGetValue(data, "_ip", 0) == 1) gameType = "Private";
            firstLine = engine::escapeMarkup(senderUser) + " send you playing request\n";
        }
        // The cast matters because std::toupper is undefined for negative values, which bytes of
        // non-ASCII text can be where char is signed.
        for (char& ch : gameType) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const double bootAmount = GS::checkDOUBLEParseAndGetValue(data, "bootAmount", 0);
        msgTxt->setRichText(true);
        // Rich text is on for the colour tags, so the name and game type are escaped; otherwise a
        // tag typed into a name would be read as markup.
        msgTxt->setText(firstLine + "<color=#FCCA52>Game type: </color>" + engine::escapeMarkup(gameType) +
                        "\n<color=#FCCA52>Bet Amount:</color>" + GS::FormatNumber(bootAmount));
    }
    // The name "hide" is what hide() cancels, so a card closed early leaves no timer behind.
    invoke("hide", kLifetime, [this] {
        if (!answered) hide();
    });
}

void BuddyReqCell::onBuddyOptionClick(const std::string& code) {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    // A press while the card is already leaving sends nothing, so one card gives at most one
    // answer.
    if (hiding_) return;
    if (code == "acceptbuddyreq" || code == "declinebuddyreq") {
        const int accepted = code == "acceptbuddyreq" ? 1 : 0;
        gs->SocketHandler_OnSocketEmit("handelBuddyReq", Json{{"accepted", accepted}, {"s", s}, {"_id", _id}});
        if (accepted == 1) gs->buddyIds.insert(_id);
    } else if (code == "acceptinvitereq0") {
        Json payload{{"userName", senderUser}};
        // The seat and table id are left out of the payload when the invitation did not carry
        // them.
        if (oppSeat != -1) payload["oppSeat"] = oppSeat;
        if (!tableId.empty()) payload["tableId"] = tableId;
        gs->SocketHandler_OnSocketEmit("acceptWatchingModeReq", payload);
    } else if (code == "acceptinvitereq1") {
        // Init reads no table id for kind 2, so the id comes from the table info held in GS.
        gs->SocketHandler_OnSocketEmit("acceptWatchingModeReq",
                                       Json{{"userName", senderUser}, {"tbid", gs->_tableInfo._id}});
    } else if (code == "declineinvitereq") {
        // Declining an invitation is only logged; no message goes to the server.
        engine::log().info("Invitation Decline!!");
    }
    answered = true;
    hide();
}

void BuddyReqCell::hide() {
    // Both a button press and the timer can lead here; the flag lets the exit run once, so the
    // spot is freed once.
    if (hiding_) return;
    hiding_ = true;
    cancelInvoke("hide");
    if (auto* b = node()->findChild("acceptBtn")) b->getComponent<engine::Button>()->setInteractable(false);
    if (auto* b = node()->findChild("declineBtn")) b->getComponent<engine::Button>()->setInteractable(false);
    engine::Tween& t = kind == 0
                           ? engine::tweens().scale(node(), engine::Vec3::zero(), kMoveSeconds).setEase(engine::Ease::InBack)
                           : engine::tweens().moveLocal(node(), sourcePos, kMoveSeconds);
    // The spot is released only after the exit animation, so the next card does not enter over the
    // leaving one. The queue is told before the card is destroyed, while its parent can still be
    // reached.
    t.onComplete([this] {
        engine::Node* screen = node()->parent();
        if (auto* queue = screen ? screen->getComponent<RequestCardQueue>() : nullptr) queue->spotFreed(spot);
        node()->destroy();
    });
}

void RequestCardQueue::Arrive(engine::Node* screen, const engine::Template<>& prefab,
                              const std::array<engine::Vec3, 3>& spots, const Json& data, int kind) {
    if (!screen || kind < 0 || kind > 2 || !prefab) return;
    if (kind == 0 && GS::Inst->buddyIds.contains(text(data, "_id"))) {
        engine::log().info("[Buddies] request card from a buddy dropped");
        return;
    }
    auto* queue = screen->getComponent<RequestCardQueue>();
    if (!queue) queue = screen->addComponent<RequestCardQueue>();
    // New spots apply to cards shown from now on; those on screen keep the targetPos they were
    // given.
    queue->spots_ = spots;
    const int spot = queue->freeSpot(kind);
    Pending p{prefab, data, kind};
    if (spot < 0) {
        queue->waiting_.push_back(std::move(p));
    } else {
        queue->show(p, spot);
    }
}

// Tries the preferred spot, then the others, wrapping round: preferred 2 checks 2, 0, 1. Returns
// -1 when all three are taken.
int RequestCardQueue::freeSpot(int preferred) const {
    for (int i = 0; i < 3; ++i) {
        const int spot = (preferred + i) % 3;
        if (!taken_[static_cast<std::size_t>(spot)]) return spot;
    }
    return -1;
}

void RequestCardQueue::show(const Pending& p, int spot) {
    engine::Node* card = p.prefab.instantiate(node());
    // Leaves before the spot is marked taken, so a card that could not be made does not block it.
    if (!card) return;
    auto* c = card->getComponent<BuddyReqCell>();
    taken_[static_cast<std::size_t>(spot)] = true;
    c->spot = spot;
    c->targetPos = spots_[static_cast<std::size_t>(spot)];
    // A buddy card grows in place, while an invitation starts off screen at its target's height
    // and so slides in level.
    card->setLocalPosition(p.kind == 0 ? c->targetPos : engine::Vec3{kOffscreenX, c->targetPos.y, 0});
    c->Init(p.data, p.kind);
}

void RequestCardQueue::spotFreed(int spot) {
    if (spot < 0 || spot > 2) return;
    taken_[static_cast<std::size_t>(spot)] = false;
    // NOTE: a screen being torn down makes no more cards.
    if (waiting_.empty() || node()->destroyedInHierarchy()) return;
    // Moved out before the pop, which destroys the front element.
    Pending next = std::move(waiting_.front());
    waiting_.pop_front();
    // The spot cleared above ensures that freeSpot finds one here.
    show(next, freeSpot(next.kind));
}
