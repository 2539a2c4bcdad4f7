/*
 * Shows the table's messages twice: as rows in a sliding panel and as short-lived bubbles over the
 * seats. A message from the server goes through RefreshScroll, which appends it to chatList,
 * spawns a bubble and rebuilds the rows; each row then reads its own message back from chatList
 * through ChatUI::Inst. Sending only emits to the server, and the row appears when the message
 * comes back. InitUI and CloseUI animate the panel and share resetTap, which blocks its buttons
 * while it moves.
 */
#include "social/ChatUI.h"

#include <algorithm>
#include <cstdlib>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/core/Utf8.h"
#include "engine/io/Log.h"
#include "engine/scene/Widgets.h"
#include "lobby/LobbyLook.h"
#include "social/ChatCellDetail.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

ChatUI* ChatUI::Inst = nullptr;

namespace {

constexpr engine::Vec2 kPanelSize{560, 640};
constexpr engine::Vec2 kListSize{520, 470};
constexpr float kRowWidth = 500;
constexpr float kBubbleWidth = 300;
constexpr float kOpenSeconds = 0.5;
constexpr float kCloseMoveSeconds = 0.4;
constexpr float kCloseFadeSeconds = 0.5;
// As long as the opening slide, so the buttons start to answer when the panel has arrived.
constexpr double kInputLockSeconds = 0.5;

engine::Label* plainLabel(engine::Node* parent, const std::string& name, engine::Vec3 at, engine::Vec2 size,
                          float fontSize, engine::TextAlign align) {
    engine::Label* label = ui::label(parent, name, "", at, size, fontSize);
    label->setRichText(false);  // another player's text is data, never markup
    label->setAlignment(align);
    return label;
}

// The text with every line break as a blank: a message is one line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// An empty text counts as blank too, since all_of is true for an empty range. The unsigned char
// parameter matters: isspace is undefined for the negative values that UTF-8 bytes can have as
// plain char.
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// ---- ChatCell ---------------------------------------------------------------------------------

engine::Template<ChatCell> ChatCell::makeTemplate(const std::string& name) {
    // The name is captured by value because the builder runs later, when the template is
    // instantiated. Both variants are built and left inactive; ScrollCellIndex or showCloudChat
    // then turns on the one that fits.
    return engine::Template<ChatCell>([name](engine::Node* parent) {
        engine::Node* root = ui::node(parent, name, {0, 0, 0}, {kRowWidth, 45});
        auto* cell = root->addComponent<ChatCell>();
        cell->_rect = root;
        for (int v = 0; v < 2; ++v) {
            const bool own = v == 1;
            engine::Node* obj = ui::image(root, own ? "Own" : "Other", "ui/panel", {0, 0, 0}, {kRowWidth, 45},
                                          style::color(own ? style::kSecondary : style::kPanelRaised))
                                    ->node();
            const auto align = own ? engine::TextAlign::Right : engine::TextAlign::Left;
            CHATOBJ& o = cell->cellArr[static_cast<size_t>(v)];
            o.obj = obj;
            o.cellNameTxt = plainLabel(obj, "cellNameTxt", {0, 10, 0}, {kRowWidth - 20, 30}, style::kFontMinimum, align);
            o.cellNameTxt->setColor(style::color(style::kTextGold));
            o.cellTxt = plainLabel(obj, "cellTxt", {0, -8, 0}, {kRowWidth - 20, 30}, style::kFontBody, align);
            obj->setActive(false);
        }
        return cell;
    });
}

int ChatCell::shownVariant() const {
    for (int v = 0; v < 2; ++v)
        if (cellArr[static_cast<size_t>(v)].obj->activeSelf()) return v;
    return -1;
}

namespace {
// Sizes a variant's panel and labels to the cell's height.
void fitVariant(CHATOBJ& o, engine::Vec2 size, bool withHeader) {
    // With a header, the text's top edge and the header's bottom edge both lie at size.y / 2 - 34,
    // so they meet without overlap at any height. For a height of 98 the text is 60 high and
    // centred at -15 (from -45 to 15), and the header is 30 high and centred at 30 (from 15 to
    // 45). Changing 38, 15 or 19 alone breaks this.
    o.obj->setSize(size);
    o.cellTxt->node()->setSize({size.x - 16, size.y - (withHeader ? 38.f : 8.f)});
    o.cellTxt->node()->setLocalPosition({0, withHeader ? -15.f : 0.f, 0});
    o.cellNameTxt->node()->setLocalPosition({0, size.y / 2 - 19, 0});
    o.cellNameTxt->node()->setActive(withHeader);
}
}  // namespace

// Fills the cell from chatList[index]. Without a ChatUI, or with an index outside the list, the
// cell stays as it was. The height left in _cellElement is what rebuildRows stacks the rows by, so
// this has to run before a row is placed.
void ChatCell::ScrollCellIndex(int index) {
    ChatUI* chat = ChatUI::Inst;
    if (!chat || index < 0 || index >= static_cast<int>(chat->chatList.size())) return;
    for (CHATOBJ& o : cellArr) o.obj->setActive(false);
    const ChatCellDetail detail(chat->chatList[static_cast<size_t>(index)]);
    const bool own = detail.userId == GS::Inst->_myDetail._id;
    CHATOBJ& o = cellArr[own ? 1 : 0];
    o.obj->setActive(true);
    o.cellTxt->setText(detail.msg);
    o.cellNameTxt->setText(detail.timeText() + (own ? "  You" : "  " + detail.userName));
    _cellElement = static_cast<float>(chatHeight(detail.msg));
    _rect->setSize({kRowWidth, _cellElement});
    fitVariant(o, {kRowWidth, _cellElement}, true);
}

namespace {
// A bubble is narrow: its text is the least size, a row's the body size.
constexpr float kBubbleFontSize = style::kFontMinimum;
}  // namespace

// Looks for the sender among the seats and places the bubble there. If the sender has no seat, or
// there is no table, both variants stay off and nothing is seen, but the cell still lives until
// its timer ends. An empty user id is refused, or it would match a seat whose id is empty as well.
void ChatCell::showCloudChat(const Json& message) {
    const ChatCellDetail detail(message);
    for (CHATOBJ& o : cellArr) o.obj->setActive(false);
    const float height = static_cast<float>(chatHeight(detail.msg));
    if (PlayUI* table = PlayUI::Inst) {
        const auto& seats = table->playersData;
        auto it = std::find_if(seats.begin(), seats.end(),
                               [&](const SPlayer* s) { return !detail.userId.empty() && s->_player._id == detail.userId; });
        if (it != seats.end()) {
            // Above the seat, kept inside the screen for the seats at its edges.
            engine::Vec3 at = (*it)->node()->worldPosition() + engine::Vec3{0, 110, 0};
            // The bubble's centre keeps 160 units from either side of the canvas: half its width
            // of 300 and a margin of 10.
            const float edge = ui::kCanvasSize.x / 2 - kBubbleWidth / 2 - 10;
            at.x = std::clamp(at.x, -edge, edge);
            node()->setWorldPosition(at);
            CHATOBJ& o = cellArr[(*it)->posSeatIndex > 1 ? 1 : 0];
            o.obj->setActive(true);
            o.cellTxt->setText(detail.msg);
            o.cellTxt->setFontSize(kBubbleFontSize);
            fitVariant(o, {kBubbleWidth, height}, false);
        }
    }
    _rect->setSize({kBubbleWidth, height});
    // Nobody else keeps the bubble, so it destroys itself. The timer is set outside the seat
    // search so that a bubble that found no seat goes too.
    invoke("CloseBubble", bubbleSeconds(detail.msg), [this] { node()->destroy(); });
}

// ---- ChatUI -----------------------------------------------------------------------------------

ChatUI* ChatUI::Create(engine::Node* tableScreen) {
    engine::Node* root = ui::node(tableScreen, "ChatUI", {0, 0, 0}, ui::kCanvasSize);
    // Zero scale is the closed state that isOpen tests; the node itself stays active.
    root->setLocalScale(engine::Vec3::zero());
    ui::backdrop(root, "Dim", "", lobby::kDimColor);
    auto* chat = root->addComponent<ChatUI>();
    chat->tableScreen_ = tableScreen;
    chat->_UI = root->addComponent<engine::GroupOpacity>();
    // The two ends of the slide. They are children of root like the panel, so their local
    // positions can be given to the panel as they are.
    chat->topRef = ui::node(root, "topRef", {300, -30, 0}, {10, 10});
    chat->bottomRef = ui::node(root, "bottomRef", {300, -760, 0}, {10, 10});
    chat->panelRect = lobby::panel(root, "panelRect", chat->bottomRef->localPosition(), kPanelSize)->node();
    engine::Node* panel = chat->panelRect;
    chat->CHATMESSAGES = ui::label(panel, "CHATMESSAGES", "", {0, 280, 0}, {440, 50}, 30);
    ui::button(panel, "closeBtn", "Caption", {240, 280, 0}, {64, 64}, [chat] { chat->OnUIBtnClick("close"); });
    ui::iconOn(panel->findChild("closeBtn")->getComponent<engine::Button>(), "icons/close");

    engine::Node* list = ui::node(panel, "infinityScroll", {0, 10, 0}, kListSize);
    list->addComponent<engine::RectMask>();
    chat->infinityScroll = list->addComponent<engine::ScrollView>();

    engine::Node* field = ui::image(panel, "chatInputField", "ui/panel", {-70, -270, 0}, {380, 64},
                                    style::color(style::kBackdropLight))->node();
    ui::label(field, "Text", "", {0, 0, 0}, {360, 56}, 22)->setAlignment(engine::TextAlign::Left);
    chat->chatInputField = field->addComponent<engine::TextField>();
    chat->chatInputField->setCharacterLimit(kChatMessageLimit);
    chat->Entertext = chat->chatInputField->textLabel();
    engine::Button* send = ui::button(panel, "sendBtn", "Caption", {190, -270, 0}, {150, 64},
                                      [chat] { chat->OnUIBtnClick("send"); });
    chat->SEND = send->node()->findChild("Caption")->getComponent<engine::Label>();

    chat->rowPrefab_ = ChatCell::makeTemplate("ChatRow");
    chat->cloudChatPrefab = ChatCell::makeTemplate("CloudChat");

    GS* gs = GS::Inst;
    // The callbacks hold a raw pointer to chat, so their ids are kept for onDestroy to unregister
    // them; otherwise a later event would reach a destroyed screen.
    chat->handlerIds_.push_back(
        gs->registerHandler("sendMsg", [chat](const Json& e) { chat->RefreshScroll(e["data"]); }));
    chat->handlerIds_.push_back(
        gs->registerHandler("chatHistory", [chat](const Json& e) { chat->OnChatHistory(e["data"]); }));
    chat->languageSlot_ = static_cast<int>(gs->OnUpdateLangauge.connect([chat](GameLanguage) { chat->OnLanguage(); }));
    // The labels were made with empty texts, so the first fill is done by hand; later ones come
    // from the signal.
    chat->OnLanguage();
    return chat;
}

void ChatUI::awake() {
    Inst = this;
    chatList = Json::array();
}

// Inst is cleared only if it still points here, so that a screen created in the meantime keeps its
// place.
void ChatUI::onDestroy() {
    if (GS::Inst) {
        for (int id : handlerIds_) GS::Inst->unregisterHandler(id);
        if (languageSlot_ >= 0) GS::Inst->OnUpdateLangauge.disconnect(static_cast<uint64_t>(languageSlot_));
    }
    if (Inst == this) Inst = nullptr;
}

void ChatUI::OnLanguage() {
    const loc::chat& texts = GS::Inst->_localData.chat;
    CHATMESSAGES->setText(texts.CHATMESSAGES);
    chatInputField->setHint(texts.Entertext);
    SEND->setText(texts.SEND);
}

// The exact comparison holds because the scale is only ever set to zero or one, never animated.
// While the closing fade runs the chat still counts as open.
bool ChatUI::isOpen() const {
    return node()->localScale().x == 1.0f;
}

// Opens the panel from any state. The scale goes to one at once, so alpha is put to 0 first for
// the fade to start from nothing. Clicks are ignored until the timer clears resetTap.
void ChatUI::InitUI() {
    GS::Inst->CustomeEvents("ChatUI");
    node()->setLocalScale(engine::Vec3::one());
    node()->setAsLastSibling();
    _UI->setAlpha(0);
    engine::tweens().alpha(node(), 1, kOpenSeconds);
    engine::tweens().moveLocal(panelRect, topRef->localPosition(), kOpenSeconds).setEase(engine::Ease::OutBack);
    resetTap = true;
    invoke("UnlockChat", kInputLockSeconds, [this] { resetTap = false; });
}

void ChatUI::CloseUI() {
    if (!isOpen()) return;
    chatInputField->endEdit();
    engine::tweens().moveLocal(panelRect, bottomRef->localPosition(), kCloseMoveSeconds).setEase(engine::Ease::InBack);
    resetTap = true;
    // The fade (0.5 s) outlasts the slide (0.4 s), and only its end sets the scale to zero. Hiding
    // the node earlier would cut the slide short.
    engine::tweens().alpha(node(), 0, kCloseFadeSeconds).onComplete([this] {
        node()->setLocalScale(engine::Vec3::zero());
    });
    invoke("UnlockChat", kInputLockSeconds, [this] { resetTap = false; });
}

// Clicks during a slide are dropped before the sound plays. A blank message returns early, leaving
// the panel open and the field as it is; a real one empties the field and closes the panel.
void ChatUI::OnUIBtnClick(const std::string& code) {
    if (resetTap) return;
    GS::Inst->PlaySFX(0);
    if (code == "send") {
        const std::string text = oneLine(chatInputField->text());
        if (blank(text)) return;
        GS::Inst->SocketHandler_OnSocketEmit("sendMsg", Json{{"msg", text}});
        chatInputField->setText("");
        CloseUI();
    } else if (code == "close") {
        CloseUI();
    }
}

void ChatUI::OnChatHistory(const Json& data) {
    if (data.is_array()) {
        // Walks the array backwards because RefreshScroll appends: a payload of c, b, a is listed
        // as a, b, c, which puts the server's first element at the bottom, where the newest
        // belongs.
        for (auto it = data.rbegin(); it != data.rend(); ++it) RefreshScroll(*it);
    } else {
        engine::log().info("chatHistory: payload is not an array; opened empty");
    }
    InitUI();
}

void ChatUI::RefreshScroll(const Json& message) {
    if (!message.is_object()) {
        engine::log().info("chat message dropped: not an object");
        return;
    }
    chatList.push_back(message);
    // The bubble's parent is the table screen, not the chat's own node, whose zero scale would
    // hide it while the panel is closed.
    ChatCell* bubble = cloudChatPrefab.instantiate(tableScreen_);
    bubble->showCloudChat(message);
    rebuildRows();
    // The newest message is at the bottom of the list: glide the last tenth of the way there.
    engine::tweens().value(node(), 0.1f, 0.f, 0.3, [this](float y) { infinityScroll->setVerticalNormalizedPosition(y); });
}

// Works in two passes, since the first row's place depends on the total height. Rows of 68 and 98
// with their gaps of 6 take 178, less than the list's 470, so 470 is used: y starts at 235, the
// first row's centre is at 201, y drops to 161 and the second centre is at 112.
void ChatUI::rebuildRows() {
    engine::Node* content = infinityScroll->content();
    content->destroyChildren();
    float height = 0;
    std::vector<ChatCell*> made;
    for (int i = 0; i < static_cast<int>(chatList.size()); ++i) {
        ChatCell* row = rowPrefab_.instantiate(content);
        row->node()->setName("ChatRow" + std::to_string(i));
        row->ScrollCellIndex(i);
        made.push_back(row);
        height += row->_cellElement + 6;
    }
    infinityScroll->setContentSize({kListSize.x, std::max(height, kListSize.y)});
    const float total = std::max(height, kListSize.y);
    float y = total / 2;
    for (ChatCell* row : made) {
        row->node()->setLocalPosition({0, y - row->_cellElement / 2, 0});
        y -= row->_cellElement + 6;
    }
}

std::vector<ChatCell*> ChatUI::rows() const {
    std::vector<ChatCell*> out;
    for (const auto& child : infinityScroll->content()->children()) {
        // Rows removed by rebuildRows can still be among the children for a while, so they are
        // passed over.
        if (child->isDestroyed()) continue;
        if (auto* row = child->getComponent<ChatCell>()) out.push_back(row);
    }
    return out;
}

// The rows are rebuilt straight away, as they mirror chatList by index.
void ChatUI::ResetChatHistory() {
    chatList = Json::array();
    rebuildRows();
}
