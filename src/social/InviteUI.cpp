/*
 * Builds the invite popup with its buddy rows and turns the rows the player ticks into one server
 * request. makeTemplate wires the node tree, InitUI then creates a row per buddy and slides the
 * panel in, and a tap on a row flips its isSelected flag. The search switches rows off, layoutRows
 * stacks those still on, and submitting collects the flags from inviteList. Closing slides the
 * panel back and destroys the whole node, so each object serves a single opening; InitUI appends
 * to inviteList without clearing it and should run once.
 */
#include "social/InviteUI.h"

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/core/Utf8.h"
#include "engine/scene/Widgets.h"
#include "lobby/LobbyLook.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

InviteUI* InviteUI::Inst = nullptr;

namespace {
constexpr engine::Vec2 kRowSize{520, 76};
constexpr float kRowGap = 8;
constexpr engine::Vec2 kListSize{540, 340};
constexpr double kMoveSeconds = 0.25;
}  // namespace

// ---- InviteCell -------------------------------------------------------------------------------

engine::Template<InviteCell> InviteCell::makeTemplate() {
    return engine::Template<InviteCell>([](engine::Node* parent) {
        engine::Image* bg = ui::image(parent, "InviteCell", "ui/panel", {0, 0, 0}, kRowSize,
                                      style::color(style::kPanelRaised));
        bg->setRaycastTarget(true);
        engine::Node* root = bg->node();
        auto* cell = root->addComponent<InviteCell>();
        engine::Image* picture = ui::image(root, "profileImg", "avatars/avatar-0", {-210, 0, 0}, {60, 60});
        cell->profileImg = picture->node()->addComponent<IMGLoader>();
        cell->statusFlag = ui::image(root, "statusFlag", "", {-172, -22, 0}, {16, 16});
        cell->usernameTxt = ui::label(root, "usernameTxt", "", {0, 0, 0}, {300, 40}, 24);
        cell->usernameTxt->setRichText(false);  // a player's name is data, never markup
        cell->usernameTxt->setAlignment(engine::TextAlign::Left);
        cell->selectObj = ui::image(root, "selectObj", "ui/privateTitle", {210, 0, 0}, {44, 44})->node();
        cell->selectObj->setActive(false);
        // The whole row is the button. The handler keeps a raw cell pointer, which holds because
        // the cell and the button sit on the same node and go together.
        root->addComponent<engine::Button>()->onClick = [cell] { cell->onSelectClick(); };
        return cell;
    });
}

void InviteCell::Init(const Json& entry) {
    _id = engine::utf8::sanitize(GS::checkSTRINGParseAndGetValue(entry, "_id", ""));
    userName = engine::utf8::sanitize(GS::checkSTRINGParseAndGetValue(entry, "userName", ""));
    pp = GS::checkSTRINGParseAndGetValue(entry, "pp", "");
    // Only the value 1 counts as online; a missing field falls back to 0 and gives the red mark.
    const bool online = GS::checkINTParseAndGetValue(entry, "isOnline", 0) == 1;
    statusFlag->setTint(online ? engine::Color{0, 1, 0, 1} : engine::Color{1, 0, 0, 1});
    profileImg->setOwner(userName, avatarColourOf(_id));
    profileImg->LoadIMG(pp, false);
    usernameTxt->setText(userName);
}

void InviteCell::onSelectClick() {
    GS::Inst->PlaySFX(0);
    isSelected = !isSelected;
    // The mark only mirrors isSelected; submitting reads the flag, not the state of this node.
    selectObj->setActive(isSelected);
}

// ---- InviteUI ---------------------------------------------------------------------------------

engine::Template<> InviteUI::makeTemplate() {
    return engine::Template<>([](engine::Node* parent) {
        engine::Node* root = ui::node(parent, "InviteUI", {0, 0, 0}, ui::kCanvasSize);
        ui::backdrop(root, "Dim", "", lobby::kDimColor);
        auto* inv = root->addComponent<InviteUI>();
        inv->_UI = root->addComponent<engine::GroupOpacity>();
        inv->topRef = ui::node(root, "topRef", {0, 0, 0}, {10, 10});
        inv->bottomRef = ui::node(root, "bottomRef", {0, -800, 0}, {10, 10});
        // The panel starts at bottomRef, the closed position, so the slide in InitUI has somewhere
        // to come from. That is why both reference nodes are made before it.
        inv->panelRect = lobby::panel(root, "panelRect", inv->bottomRef->localPosition(), {620, 620})->node();
        engine::Node* panel = inv->panelRect;
        inv->INVITEFRIENDS = ui::label(panel, "INVITEFRIENDS", "", {0, 265, 0}, {480, 54}, 32);
        ui::iconOn(ui::button(panel, "closeBtn", "Caption", {270, 265, 0}, {64, 64},
                                    [inv] { inv->onUIClick("close"); }), "icons/close");

        engine::Node* field = ui::image(panel, "inviteFriendField", "ui/panel", {-80, 190, 0}, {380, 60},
                                        style::color(style::kBackdropLight))->node();
        ui::label(field, "Text", "", {0, 0, 0}, {360, 52}, 22)->setAlignment(engine::TextAlign::Left);
        inv->inviteFriendField = field->addComponent<engine::TextField>();
        inv->inviteFriendField->setCharacterLimit(40);
        inv->searchusername = inv->inviteFriendField->textLabel();
        ui::iconOn(ui::button(panel, "searchBtn", "Caption", {200, 190, 0}, {150, 60},
                              [inv] { inv->onUIClick("search"); }),
                   "icons/search");

        engine::Node* list = ui::node(panel, "Scroll", {0, -20, 0}, kListSize);
        list->addComponent<engine::RectMask>();
        auto* scroll = list->addComponent<engine::ScrollView>();
        // Rows go under the scroll view's content node. layoutRows walks back from it to the
        // ScrollView through parent(), so _cellParent must remain that node.
        inv->_cellParent = scroll->content();
        inv->noBuddyObj = ui::node(panel, "noBuddyObj", {0, -20, 0}, {500, 60});
        inv->NoFriends = ui::label(inv->noBuddyObj, "NoFriends", "", {0, 0, 0}, {500, 60}, 26);
        engine::Button* send = ui::button(panel, "submitBtn", "Caption", {0, -250, 0}, {240, 70},
                                          [inv] { inv->onUIClick("submit"); });
        // The button's label is found by the caption name given to ui::button just above; the two
        // strings have to match, because the result is used without a null check.
        inv->SEND = send->node()->findChild("Caption")->getComponent<engine::Label>();
        inv->invitePrefab = InviteCell::makeTemplate();

        // The texts are read from GS while the tree is built, so GS::Inst must exist before this
        // template is instantiated.
        const loc::chat& texts = GS::Inst->_localData.chat;
        inv->INVITEFRIENDS->setText(texts.INVITEFRIENDS);
        inv->NoFriends->setText(texts.NoFriends);
        inv->SEND->setText(texts.SEND);
        inv->inviteFriendField->setHint(texts.searchusername);
        return root;
    });
}

void InviteUI::awake() { Inst = this; }

void InviteUI::onDestroy() {
    // Inst is cleared only if it still points here, so destroying an old screen late does not wipe
    // out a newer one that has already registered in awake.
    if (Inst == this) Inst = nullptr;
}

// Turns false as soon as closing starts, although the node lives on until the fade has ended.
bool InviteUI::isOpen() const { return !closing_; }

// Anything other than an array is treated as an empty buddy list, so the screen still opens and
// shows the notice.
void InviteUI::InitUI(const Json& buddies) {
    if (buddies.is_array()) {
        for (const Json& entry : buddies) {
            InviteCell* cell = invitePrefab.instantiate(_cellParent);
            cell->Init(entry);
            inviteList.push_back(cell);
        }
    }
    // The notice depends on the buddies received, not on the search, which hides rows but leaves
    // inviteList as it is.
    noBuddyObj->setActive(inviteList.empty());
    layoutRows();
    _UI->setAlpha(0);
    engine::tweens().alpha(node(), 1, kMoveSeconds);
    engine::tweens().moveLocal(panelRect, topRef->localPosition(), kMoveSeconds).setEase(engine::Ease::OutBack);
}

// Stacks the active rows from the top without gaps for hidden ones. Each row takes 76 + 8 = 84
// units and y is measured from the middle of the content. Five rows give a height of 420 and
// centres at 168, 84, 0, -84 and -168. Three rows need only 252, so the height stays at the list's
// 340 and the first centre is 170 - 38 - 4 = 128.
void InviteUI::layoutRows() {
    int shown = 0;
    for (InviteCell* cell : inviteList)
        if (cell->node()->activeSelf()) ++shown;
    const float height = std::max(kListSize.y, shown * (kRowSize.y + kRowGap));
    _cellParent->parent()->getComponent<engine::ScrollView>()->setContentSize({kListSize.x, height});
    float y = height / 2 - kRowSize.y / 2 - kRowGap / 2;
    for (InviteCell* cell : inviteList) {
        if (!cell->node()->activeSelf()) continue;
        cell->node()->setLocalPosition({0, y, 0});
        y -= kRowSize.y + kRowGap;
    }
}

void InviteUI::onUIClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "search") {
        const std::string& query = inviteFriendField->text();
        // Plain substring match that respects case: "ram" keeps "Vikram" but hides "Ramesh". An
        // empty query brings every row back. The rows have to be laid out again afterwards to
        // close the gaps.
        for (InviteCell* cell : inviteList)
            cell->node()->setActive(query.empty() || cell->userName.find(query) != std::string::npos);
        layoutRows();
    } else if (code == "submit") {
        GS* gs = GS::Inst;
        Json names = Json::array();
        // Goes over all rows, including those the search has hidden, so a buddy ticked before a
        // new search is still invited.
        for (InviteCell* cell : inviteList)
            if (cell->isSelected) names.push_back(cell->userName);
        Json payload = Json::object();
        payload["gameType"] = varientName(gs->_tableInfo._varient);
        payload["bootAmount"] = gs->_tableInfo.boot_amount;
        payload["senderUser"] = gs->_myDetail.username;
        payload["inviteUser"] = names;
        payload["_ip"] = PlayUI::Inst && !PlayUI::Inst->privateTableCode.empty() ? 1 : 0;
        // The seat number and table id are added only when the player sits at the table; without a
        // local seat both keys are absent from the payload.
        if (SPlayer* mine = PlayUI::Inst ? PlayUI::Inst->localSeat() : nullptr) {
            payload["oppSeat"] = mine->_player.si;
            payload["tableId"] = gs->_tableInfo._id;
        }
        gs->SocketHandler_OnSocketEmit("inviteWatchingModeUser", payload);
        close();
    } else if (code == "close") {
        close();
    }
}

void InviteUI::close() {
    // closing_ lets the closing run once, so a second tap during the slide cannot queue another
    // destroy. The node must also be at full horizontal scale for closing to begin.
    if (node()->localScale().x != 1.0f || closing_) return;
    closing_ = true;
    engine::tweens().moveLocal(panelRect, bottomRef->localPosition(), kMoveSeconds).setEase(engine::Ease::InBack);
    // The node is destroyed from the end of the fade, which lasts as long as the slide; destroying
    // it earlier would cut both short.
    engine::tweens().alpha(node(), 0, kMoveSeconds).onComplete([this] { node()->destroy(); });
}
