#include "social/BuddyReqCell.h"

#include <algorithm>
#include <cctype>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/core/Utf8.h"
#include "engine/io/Log.h"
#include "engine/scene/Widgets.h"
#include "lobby/LobbyLook.h"
#include "table/PlayUI.h"

namespace {
// Under the 110 units between the spots of the three kinds, so cards of two kinds never overlap.
constexpr engine::Vec2 kCardSize{440, 104};
constexpr double kSlideSeconds = 0.3;
constexpr double kCardLifeSeconds = 10;
// Where a sliding card waits before it comes in: beyond the right edge.
constexpr float kOffscreenX = 900;

std::string text(const Json& data, const char* key) {
    return engine::utf8::sanitize(GS::checkSTRINGParseAndGetValue(data, key, ""));
}

std::string upper(std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return t;
}
}  // namespace

BuddyReqCell* BuddyReqCell::Create(engine::Node* parent, int kind) {
    engine::Image* bg = ui::image(parent, "BuddyReqCell" + std::to_string(kind), "ui/panel", {0, 0, 0}, kCardSize);
    bg->setRaycastTarget(true);
    engine::Node* root = bg->node();
    auto* card = root->addComponent<BuddyReqCell>();
    engine::Image* picture = ui::image(root, "profileImg", "avatars/avatar-0", {-182, 0, 0}, {56, 56});
    card->profileImg = picture->node()->addComponent<IMGLoader>();
    card->msgTxt = ui::label(root, "msgTxt", "", {-22, 0, 0}, {250, 96}, 14);
    const std::string accept = kind == 0 ? "acceptbuddyreq" : kind == 1 ? "acceptinvitereq0" : "acceptinvitereq1";
    const std::string decline = kind == 0 ? "declinebuddyreq" : "declineinvitereq";
    lobby::captioned(ui::button(root, "acceptBtn", "Caption", {158, 26, 0}, {110, 48},
                                [card, accept] { card->onBuddyOptionClick(accept); }),
                     "\xE2\x9C\x93", 26);
    lobby::captioned(ui::button(root, "declineBtn", "Caption", {158, -26, 0}, {110, 48},
                                [card, decline] { card->onBuddyOptionClick(decline); }),
                     "\xE2\x9C\x97", 26);
    return card;
}

void BuddyReqCell::Init(const Json& data, int cardKind) {
    kind = cardKind;
    if (kind == 0) {
        node()->setLocalScale(engine::Vec3::zero());
        sourcePos = node()->localPosition();
        engine::tweens().scale(node(), engine::Vec3::one(), kSlideSeconds).setEase(engine::Ease::OutBack);
        const std::string userName = text(data, "userName");
        s = text(data, "s");
        _id = text(data, "_id");
        profileImg->LoadIMG(GS::checkSTRINGParseAndGetValue(data, "pp", ""), false);
        msgTxt->setRichText(false);  // the name is another player's text
        msgTxt->setText(userName + " send you buddy request!");
    } else {
        node()->setLocalPosition({kOffscreenX, 0, 0});
        sourcePos = node()->localPosition();
        PlayUI* table = PlayUI::Inst;
        if (table && kind < static_cast<int>(table->buddyReqRef.size()))
            // The spots lie in the table screen's canvas, which the dashboard's matches.
            engine::tweens().moveLocal(node(), table->buddyReqRef[static_cast<size_t>(kind)]->localPosition(),
                                       kSlideSeconds);
        std::string firstLine, gameType;
        const double bootAmount = GS::checkDOUBLEParseAndGetValue(data, "bootAmount", 0);
        if (kind == 2) {
            senderUser = text(data, "inviteUser");
            firstLine = "ARE YOU WANT TO JOIN GAME!\n";
            gameType = text(data, "gameType");
        } else {
            oppSeat = GS::checkINTParseAndGetValue(data, "oppSeat", -1);
            tableId = text(data, "tableId");
            inviteUser = text(data, "inviteUser");
            senderUser = text(data, "senderUser");
            firstLine = engine::escapeMarkup(senderUser) + " send you playing request\n";
            gameType = GS::checkINTParseAndGetValue(data, "_ip", 0) == 1 ? "Private" : text(data, "gameType");
        }
        msgTxt->setText(firstLine + "<color=#FCCA52>Game type: </color>" + engine::escapeMarkup(upper(gameType)) +
                        "\n<color=#FCCA52>Bet Amount:</color>" + GS::FormatNumber(bootAmount));
    }
    invoke("HideCard", kCardLifeSeconds, [this] {
        if (!answered_) hide();
    });
}

void BuddyReqCell::onBuddyOptionClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    GS* gs = GS::Inst;
    if (code == "acceptbuddyreq" || code == "declinebuddyreq") {
        gs->SocketHandler_OnSocketEmit("handelBuddyReq",
                                       Json{{"accepted", code == "acceptbuddyreq" ? 1 : 0}, {"s", s}, {"_id", _id}});
    } else if (code == "acceptinvitereq0") {
        Json payload = Json::object();
        payload["userName"] = senderUser;
        if (oppSeat != -1) payload["oppSeat"] = oppSeat;
        if (!tableId.empty()) payload["tableId"] = tableId;
        gs->SocketHandler_OnSocketEmit("acceptWatchingModeReq", payload);
    } else if (code == "acceptinvitereq1") {
        gs->SocketHandler_OnSocketEmit("acceptWatchingModeReq",
                                       Json{{"userName", senderUser}, {"tbid", gs->_tableInfo._id}});
    } else if (code == "declineinvitereq") {
        engine::log().info("Invitation Decline!!");
    }
    answered_ = true;
    hide();
}

void BuddyReqCell::hide() {
    cancelInvoke("HideCard");
    auto& tween = kind == 0
                      ? engine::tweens().scale(node(), engine::Vec3::zero(), kSlideSeconds).setEase(engine::Ease::InBack)
                      : engine::tweens().moveLocal(node(), sourcePos, kSlideSeconds);
    tween.onComplete([this] { node()->destroy(); });
}
