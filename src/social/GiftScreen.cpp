/*
 * Lets a player pick a gift from a grid and send it to one seat or to the whole table. Create
 * builds an entry per gift in GS's list and selects the first. A tap on an entry goes through
 * GiftScreen::select, which stores the cell and fires selectCell, and the connected entries redraw
 * themselves from that. OpenScreen remembers the receiving seat, and send combines it with the
 * selected gift and the local player's seat into a "buyGift" message.
 */
#include "social/GiftScreen.h"

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "lobby/LobbyLook.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

GiftScreen* GiftScreen::Inst = nullptr;

namespace {
constexpr engine::Vec2 kEntrySize{120, 150};
constexpr float kEntryGap = 14;
constexpr engine::Vec2 kListSize{560, 320};
constexpr int kColumns = 4;
}  // namespace

// ---- GiftRend ---------------------------------------------------------------------------------

engine::Template<GiftRend> GiftRend::makeTemplate() {
    return engine::Template<GiftRend>([](engine::Node* parent) {
        engine::SpriteCatalog& sprites = engine::Engine::current()->sprites();
        engine::Image* bg = ui::image(parent, "GiftRend", "ui/button", {0, 0, 0}, kEntrySize);
        bg->setRaycastTarget(true);
        engine::Node* root = bg->node();
        auto* rend = root->addComponent<GiftRend>();
        rend->BG = bg;
        // The order matters: onSelected takes sprite 0 for the selected entry and 1 for the
        // others.
        rend->BGSprites = {sprites.get("ui/privateTitle"), sprites.get("ui/button")};
        rend->GiftIcon = ui::image(root, "GiftIcon", "", {0, 18, 0}, {84, 84});
        // The icon lets taps through to the button on the root, which covers the whole entry.
        rend->GiftIcon->setRaycastTarget(false);
        rend->priceText = ui::label(root, "priceText", "", {0, -52, 0}, {110, 34}, 22);
        root->addComponent<engine::Button>()->onClick = [rend] { rend->OnBuy(); };
        return rend;
    });
}

void GiftRend::Init(const GiftVo& gift) {
    _data = gift;
    GiftIcon->setSprite(gift.ImgSprite);
    priceText->setText(GS::FormatNumber(gift.price));
    node()->setName("GiftRend" + std::to_string(gift.id));
}

// Despite its name this only selects the entry; nothing is emitted until the screen's send or all
// button is pressed.
void GiftRend::OnBuy() {
    GS::Inst->PlaySFX(0);
    if (GiftScreen::Inst) GiftScreen::Inst->select(this);
}

// Needs GiftScreen::Inst to be set, or the entry stays unconnected. A selection made while the
// entry was disabled did not reach it, so the current one is applied by hand after connecting.
// connected_ prevents a second connection.
void GiftRend::onEnable() {
    if (connected_ || !GiftScreen::Inst) return;
    slot_ = GiftScreen::Inst->selectCell.connect([this](GiftRend* cell) { onSelected(cell); });
    connected_ = true;
    if (GiftScreen::Inst->_selectedCell) onSelected(GiftScreen::Inst->_selectedCell);
}

void GiftRend::onDisable() {
    if (connected_ && GiftScreen::Inst) GiftScreen::Inst->selectCell.disconnect(slot_);
    connected_ = false;
}

// Runs in each connected entry with the same cell, so the entry selected before clears itself and
// nobody has to remember which it was.
void GiftRend::onSelected(GiftRend* cell) {
    _isSelect = cell == this;
    if (BG) BG->setSprite(BGSprites[_isSelect ? 0 : 1]);
}

// ---- GiftScreen -------------------------------------------------------------------------------

GiftScreen* GiftScreen::Create(engine::Node* tableScreen) {
    engine::Node* root = ui::node(tableScreen, "GiftScreen", {0, 0, 0}, ui::kCanvasSize);
    engine::Node* blur = ui::backdrop(root, "_blurBG", "", lobby::kDimColor)->node();
    auto* g = root->addComponent<GiftScreen>();
    g->_blurBG = blur->addComponent<engine::GroupOpacity>();
    g->topRef = ui::node(root, "topRef", {0, 0, 0}, {10, 10});
    g->bottomRef = ui::node(root, "bottomRef", {0, -800, 0}, {10, 10});
    g->popUp = lobby::panel(root, "popUp", g->bottomRef->localPosition(), {760, 560})->node();
    g->Gifts = ui::label(g->popUp, "Gifts", "", {0, 235, 0}, {560, 54}, 34);
    engine::Button* close = ui::button(g->popUp, "closeBtn", "Caption", {335, 235, 0}, {64, 64},
                                       [g] { g->OnUIBtnClick("close"); });
    ui::iconOn(close, "icons/close");

    engine::Node* list = ui::node(g->popUp, "Scroller", {0, 20, 0}, kListSize);
    list->addComponent<engine::RectMask>();
    g->scroller = list->addComponent<engine::ScrollView>();
    g->container = g->scroller->content();

    engine::Button* send = ui::button(g->popUp, "sendBtn", "Caption", {-170, -215, 0}, {300, 72},
                                      [g] { g->OnUIBtnClick("send"); });
    engine::Button* all = ui::button(g->popUp, "allBtn", "Caption", {170, -215, 0}, {300, 72},
                                     [g] { g->OnUIBtnClick("all"); });
    g->SendGiftLbl = send->node()->findChild("Caption")->getComponent<engine::Label>();
    g->SendGifttoAll = all->node()->findChild("Caption")->getComponent<engine::Label>();
    g->SendGiftLbl->setFontSize(26);
    g->SendGifttoAll->setFontSize(26);

    g->giftRend = GiftRend::makeTemplate();
    const auto& gifts = GS::Inst->GiftVoList;
    // Rows of kColumns entries from the top; more rows than the area holds scroll.
    const int rows = (static_cast<int>(gifts.size()) + kColumns - 1) / kColumns;
    // The row count is rounded up: 9 gifts give (9 + 3) / 4 = 3 rows, 3 * 164 = 492 units, which
    // is more than 320 and scrolls. The floor of 320 keeps a short list at the top of the area.
    const float height = std::max(kListSize.y, rows * (kEntrySize.y + kEntryGap));
    g->scroller->setContentSize({kListSize.x, height});
    for (const GiftVo& gift : gifts) {
        GiftRend* entry = g->giftRend.instantiate(g->container);
        entry->Init(gift);
        // The place comes from the id, not from the order in the list, while the height comes from
        // the count; the two agree when ids run from 0 without gaps. With 8 gifts the height is
        // 328, and id 5 falls in column 1, row 1, at x = (1 - 1.5) * 134 = -67 and y = 164 - 7 -
        // 75 - 164 = -82.
        const int column = gift.id % kColumns, row = gift.id / kColumns;
        entry->node()->setLocalPosition(
            {(column - (kColumns - 1) / 2.0f) * (kEntrySize.x + kEntryGap),
             height / 2 - kEntryGap / 2 - kEntrySize.y / 2 - row * (kEntrySize.y + kEntryGap), 0});
        // The first entry becomes the default choice, so send has a gift even if the player taps
        // none.
        if (!g->_selectedCell) g->select(entry);
        else entry->BG->setSprite(entry->BGSprites[1]);
    }

    g->languageSlot_ = static_cast<int>(GS::Inst->OnUpdateLangauge.connect([g](GameLanguage) { g->OnLanguage(); }));
    g->OnLanguage();
    root->setActive(false);
    return g;
}

void GiftScreen::awake() { Inst = this; }

void GiftScreen::onDestroy() {
    if (GS::Inst && languageSlot_ >= 0) GS::Inst->OnUpdateLangauge.disconnect(static_cast<uint64_t>(languageSlot_));
    if (Inst == this) Inst = nullptr;
}

void GiftScreen::OnLanguage() {
    const loc::chat& texts = GS::Inst->_localData.chat;
    Gifts->setText(texts.Gifts);
    SendGiftLbl->setText(texts.SendGift);
    SendGifttoAll->setText(texts.SendGifttoAll);
}

bool GiftScreen::isOpen() const { return node()->activeSelf(); }

// The cell is stored before the signal fires, so a listener that reads _selectedCell finds the new
// one.
void GiftScreen::select(GiftRend* cell) {
    _selectedCell = cell;
    selectCell(cell);
}

// si is the seat the gift goes to; it is kept until send puts it in the payload as "to".
void GiftScreen::OpenScreen(int si) {
    node()->setActive(true);
    node()->setAsLastSibling();
    _toSi = si;
    _blurBG->setAlpha(0);
    engine::tweens().alpha(_blurBG->node(), 1, 0.6);
    engine::tweens().moveLocal(popUp, topRef->localPosition(), 0.6).setEase(engine::Ease::OutBack);
}

void GiftScreen::OnUIBtnClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "send") {
        send("one");
        close();
    } else if (code == "all") {
        send("all");
        close();
    } else if (code == "close") {
        close();
    }
}

// Emits nothing when the local player has no seat or no gift is selected; the screen closes all
// the same. "to" is filled in for both types, and "type" tells one receiver from all.
void GiftScreen::send(const std::string& type) {
    SPlayer* mine = PlayUI::Inst ? PlayUI::Inst->localSeat() : nullptr;
    if (!mine || !_selectedCell) return;
    const GiftVo& gift = _selectedCell->_data;
    Json payload = Json::object();
    payload["type"] = type;
    payload["chips"] = gift.price;
    payload["gift_index"] = gift.id;
    payload["from"] = mine->_player.si;
    payload["to"] = _toSi;
    GS::Inst->SocketHandler_OnSocketEmit("buyGift", payload);
}

void GiftScreen::close() {
    engine::tweens().moveLocal(popUp, bottomRef->localPosition(), 0.5).setEase(engine::Ease::InBack);
    // The node is switched off at the end of the fade (0.6 s), after the slide (0.5 s) is over, so
    // isOpen stays true until then.
    engine::tweens().alpha(_blurBG->node(), 0, 0.6).onComplete([this] { node()->setActive(false); });
}

// 1 is the top of the list; 0 would be its bottom.
void GiftScreen::ResetScroller() {
    scroller->setVerticalNormalizedPosition(1);
}
