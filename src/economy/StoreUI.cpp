/*
 * Builds the chip store and fills it from the pack list in GS. Create makes the widgets and sets
 * their texts, then calls Init, which fades the screen in and makes a StoreCell for each pack.
 * Presses on a pack go to ChipStore by the pack's position; the other buttons and the back key
 * pass through onUIClick. Closing fades out first and destroys the node afterwards, so the screen
 * still exists for half a second after the press.
 */
#include "economy/StoreUI.h"

#include <algorithm>

#include "core/AlertUI.h"
#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "economy/EconomyTexts.h"
#include "economy/EconomyText.h"
#include "economy/AdmobManagar.h"
#include "economy/ChipStore.h"
#include "economy/EconomyArt.h"
#include "lobby/LobbyLook.h"

StoreUI* StoreUI::Inst = nullptr;

StoreCell* StoreCell::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "StoreCell", {0, 0, 0}, {StoreUI::kCellWidth - 12, 330});
    auto* c = root->addComponent<StoreCell>();
    // The panel starts 500 below its root and StoreUI::Init slides it up to 0. The root alone
    // carries the place in the row, so the slide and the layout do not disturb each other.
    c->cell = lobby::panel(root, "cell", {0, -500, 0}, {StoreUI::kCellWidth - 12, 330})->node();
    for (int i = 0; i < economy::kChipPileCount; ++i) {
        engine::Image* pile =
            ui::image(c->cell, "diamonsBunch" + std::to_string(i), "economy/chips-" + std::to_string(i), {0, 50, 0}, {150, 130});
        pile->setRaycastTarget(false);
        c->diamonsBunch.push_back(pile);
    }
    c->totalAmountTxt = ui::label(c->cell, "totalAmountTxt", "", {0, 140, 0}, {170, 40}, style::kFontButton);
    c->totalAmountTxt->setColor(style::color(style::kTextGold));
    engine::Node* extra = ui::node(c->cell, "extraGroup", {0, -40, 0}, {170, 30});
    c->extraText = ui::label(extra, "extraText", "", {0, 0, 0}, {170, 30}, style::kFontCaption);
    // No click handler yet: StoreUI::Init sets it, since only there is the pack's position known.
    c->buyBtn = ui::button(c->cell, "buyBtn", "totalPriceTxt", {0, -115, 0}, {160, 70}, nullptr);
    // The lookup must use the same name as was given to the button above, as the result is used
    // without a null check.
    c->totalPriceTxt = c->buyBtn->node()->findChild("totalPriceTxt")->getComponent<engine::Label>();
    c->totalPriceTxt->setFontSize(style::kFontButton);
    return c;
}

void StoreCell::Fill(const StoreDetail& pack, size_t index) {
    totalAmountTxt->setText(GS::FormatNumber(pack.amount));
    // Packs past the last picture keep the biggest pile: with 6 pictures, the pack at index 8
    // shows number 5.
    const size_t shown = std::min(index, diamonsBunch.size() - 1);
    for (size_t i = 0; i < diamonsBunch.size(); ++i) diamonsBunch[i]->node()->setActive(i == shown);
    extraText->setText(economy::concat({"+", GS::PlainNumber(pack.extra), "% Extra"}));
    // Hides the whole group, not just the text, so a pack without a bonus does not show "+0%
    // Extra".
    extraText->node()->parent()->setActive(pack.extra > 0);
    totalPriceTxt->setText(economy::concat({"$", GS::PlainNumber(pack.price)}));
}

StoreUI* StoreUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "StoreUI", {0, 0, 0}, ui::kCanvasSize);
    auto* s = root->addComponent<StoreUI>();
    s->UI = root->addComponent<engine::GroupOpacity>();
    ui::backdrop(root, "dim", "", lobby::kDimColor);
    engine::Node* panel = lobby::panel(root, "panel", {0, 0, 0}, {1160, 640})->node();
    s->titleLbl = ui::label(panel, "titleLbl", "", {0, 275, 0}, {600, 60}, 40);
    s->titleLbl->setColor(style::color(style::kTextGold));
    ui::iconOn(ui::button(panel, "closeBtn", "Caption", {530, 270, 0}, {70, 70}, [s] { s->onUIClick("close"); }), "icons/close");
    engine::Node* view = ui::node(panel, "storeScroll", {0, 20, 0}, {1100, 350});
    view->addComponent<engine::Image>()->setTint(engine::Color::clear());
    s->scroll_ = view->addComponent<engine::ScrollView>();
    s->scroll_->setHorizontal(true);
    s->scroll_->setVertical(false);
    s->storecellParent = s->scroll_->content();
    s->storecellPrefab = engine::Template<StoreCell>([](engine::Node* p) { return StoreCell::Create(p); });
    s->ErrorText = ui::label(panel, "ErrorText", "", {0, 20, 0}, {800, 60}, style::kFontButton);
    s->testNotice = ui::label(panel, "testNotice", economy::texts().testPurchases, {-300, -190, 0}, {520, 36},
                              style::kFontBody);
    s->testNotice->setColor(style::color(style::kTextSecondary));
    engine::Button* free =
        ui::button(panel, "freeChipsBtn", "GETFREECHIPS", {0, -260, 0}, {300, 70}, [s] { s->onUIClick("freechips"); });
    s->GETFREECHIPS = free->node()->findChild("GETFREECHIPS")->getComponent<engine::Label>();
    s->GETFREECHIPS->setFontSize(style::kFontButton);
    lobby::captioned(
        ui::button(panel, "prizeShopBtn", "Caption", {380, -260, 0}, {260, 70}, [s] { s->onUIClick("prizeshop"); }),
        economy::texts().prizeShop, style::kFontButton);

    const auto& store = GS::Inst->_localData.store;
    s->titleLbl->setText(store.SHOP);
    s->ErrorText->setText(store.Nolistavailable);
    s->GETFREECHIPS->setText(store.GETFREECHIPS);
    s->testNotice->node()->setActive(ChipStore::Inst && ChipStore::Inst->billing().isTestStore());
    // Comes last because Init uses the opacity group, the scroll view, the template and ErrorText
    // set up above.
    s->Init();
    return s;
}

void StoreUI::awake() {
    Inst = this;
    // The back key takes the same way as the close button. The id is kept so that onDestroy can
    // disconnect the handler, which holds this object's pointer.
    backSub_ = engine::input().onBack.connect([this] { onUIClick("close"); });
}

void StoreUI::onDestroy() {
    // When the whole engine is being taken down there may be no current one left, and then its
    // input must not be touched.
    if (engine::Engine::current()) engine::input().onBack.disconnect(backSub_);
    if (Inst == this) Inst = nullptr;
}

void StoreUI::Init() {
    UI->setAlpha(0);
    engine::tweens().alpha(node(), 1, 0.6);
    storecellParent->destroyChildren();
    _cellList.clear();
    const auto& packs = GS::Inst->ChipsStoreData;
    const float width = kCellWidth * static_cast<float>(packs.size());
    // The content is never narrower than the 1100 wide view, so a short row starts at the left
    // edge. Three packs need 600 but get 1100, and the cells stand at -450, -250 and -50. Eight
    // packs get 1600 and run from -700 to 700.
    scroll_->setContentSize({std::max(width, 1100.0f), 350});
    const float left = -std::max(width, 1100.0f) / 2 + kCellWidth / 2;
    for (size_t i = 0; i < packs.size(); ++i) {
        StoreCell* c = storecellPrefab.instantiate(storecellParent);
        c->node()->setName("StoreCell" + std::to_string(i));
        c->node()->setActive(true);
        c->node()->setLocalPosition({left + kCellWidth * static_cast<float>(i), 0, 0});
        c->Fill(packs[i], i);
        // The handler keeps the index and not the pack, so the number it passes on refers to the
        // order of ChipsStoreData at the time of this call.
        c->buyBtn->onClick = [i] {
            GS::Inst->PlaySFX(0);
            if (ChipStore::Inst) ChipStore::Inst->Buy(i);
        };
        // The cells arrive one after another: the fourth, at index 3, starts after 0.3 seconds and
        // is in place after 0.7.
        engine::tweens().moveLocal(c->cell, {0, 0, 0}, 0.4).setDelay(0.1 * static_cast<double>(i));
        _cellList.push_back(c);
    }
    ErrorText->node()->setActive(_cellList.empty());
}

// The close branch plays no sound itself because close() does, and only on its first call. An
// unknown code does nothing.
void StoreUI::onUIClick(const std::string& code) {
    GS* gs = GS::Inst;
    if (code == "close") {
        close();
    } else if (code == "freechips") {
        gs->PlaySFX(0);
        if (AlertUI::Inst) AlertUI::Inst->InitVideoAlert();
    } else if (code == "prizeshop") {
        gs->PlaySFX(0);
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
        gs->SocketHandler_OnSocketEmit("shopList", Json::object());
    }
}

void StoreUI::close() {
    // The close button and the back key still work during the fade. Without this guard a second
    // press would play the sound again and schedule a second destroy.
    if (closing_) return;
    closing_ = true;
    GS::Inst->PlaySFX(0);
    engine::tweens().alpha(node(), 0, 0.5);
    // The delay equals the length of the fade, so the node goes once it is invisible. Destroying
    // it comes last, as it ends this object.
    invoke("CloseStore", 0.5, [this] {
        AdmobManagar::OfferInterstitial(30);
        node()->destroy();
    });
}
