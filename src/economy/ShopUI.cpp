/*
 * Lays the product pages side by side on one wide strip, a canvas width apart, and shows the part
 * of it that is on the screen. InitList turns the product array into pages and dots and resets the
 * Pager, whose page number the swipe, the arrow buttons and the dots then share. The socket
 * handlers outlive a screen, so they reach the open one through Inst and must cope with there
 * being none.
 */
#include "economy/ShopUI.h"

#include <cmath>

#include "core/Style.h"
#include "core/UiBuild.h"
#include "economy/EconomyText.h"
#include "economy/ShopCell.h"
#include "economy/WithdrawCell.h"
#include "lobby/LobbyLook.h"

ShopUI* ShopUI::Inst = nullptr;

namespace {
// Gives a reference into the envelope, or to a static empty object when "data" is absent, so the
// result may be used for as long as the envelope lives.
const Json& dataOf(const Json& envelope) {
    static const Json kEmpty = Json::object();
    auto it = envelope.find("data");
    return it == envelope.end() ? kEmpty : *it;
}
}  // namespace

ShopUI* ShopUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "ShopUI", {0, 0, 0}, ui::kCanvasSize);
    ui::backdrop(root, "dim", "", lobby::kDimColor);
    auto* s = root->addComponent<ShopUI>();
    s->shopParent = ui::node(root, "shopParent", {0, 0, 0}, ui::kCanvasSize);
    s->pages = std::make_unique<Pager>(root, s->shopParent, ui::kCanvasSize.x);
    s->shopPrefab = engine::Template<ShopCell>([](engine::Node* p) { return ShopCell::Create(p); });
    s->circleParent = ui::node(root, "circleParent", {0, 345, 0}, {600, 24});
    s->withdrawParent = ui::node(root, "withdrawParent", {0, -305, 0}, {1000, 100});
    // The handlers keep the bare pointer to the code, which works because the codes passed are
    // string literals that last for the whole run.
    auto click = [s](const char* code) { return [s, code] { s->onUIOptionClick(code); }; };
    ui::iconOn(ui::button(root, "shopPrevBtn", "Caption", {-582, 0, 0}, {84, 90}, click("prev")), "icons/prev");
    ui::iconOn(ui::button(root, "shopNextBtn", "Caption", {582, 0, 0}, {84, 90}, click("next")), "icons/next");
    ui::iconOn(ui::button(root, "shopCloseBtn", "Caption", {582, 314, 0}, {84, 84}, click("close")), "icons/close");
    return s;
}

void ShopUI::RegisterEvents(GS& gs) {
    gs.registerHandler("shopList", [](const Json& envelope) {
        const Json& data = dataOf(envelope);
        if (Inst && data.is_object() && data.contains("withdrawOptions")) Inst->InitWithdrawals(data["withdrawOptions"]);
    });
    // The toast does not depend on Inst: it appears even when the player closed the shop before
    // the answer came.
    gs.registerHandler("buyShopItem", [](const Json&) {
        if (Inst) Inst->node()->destroy();
        GS::Inst->ShowToastMsg(kOrdered, 2);
    });
    gs.registerHandler("withdrawChips", [](const Json& envelope) {
        const int amount = GS::checkINTParseAndGetValue(dataOf(envelope), "amount", 0);
        GS::Inst->ShowToastMsg(economy::concat({"$", std::to_string(amount), " withdrawal requested."}), 2);
    });
}

void ShopUI::awake() {
    Inst = this;
}

void ShopUI::onDestroy() {
    // A newer screen may already have put itself into Inst in awake; the old one must not clear it
    // then.
    if (Inst == this) Inst = nullptr;
}

void ShopUI::InitList(const Json& shopDetails) {
    for (ShopCell* c : cellLists)
        if (c->node()->activeSelf()) c->node()->destroy();
    cellLists.clear();
    for (engine::Image* dot : pages->Rounds) dot->node()->destroy();
    pages->Rounds.clear();
    const std::vector<Json> products =
        shopDetails.is_array() ? std::vector<Json>(shopDetails.begin(), shopDetails.end()) : std::vector<Json>();
    // The index of the last page, not a count: three products give 2, one gives 0 and none gives
    // -1. The cast comes before the subtraction because an unsigned 0 - 1 would wrap to a huge
    // number.
    pages->noOfPage = static_cast<float>(products.size()) - 1;
    pages->page = 0;
    pages->setScroll(0);
    // Centres the row of dots, 28 apart: three products start at -28 and stand at -28, 0 and 28.
    const float dotLeft = -14.0f * (products.empty() ? 0.0f : static_cast<float>(products.size() - 1));
    for (size_t i = 0; i < products.size(); ++i) {
        ShopCell* c = shopPrefab.instantiate(shopParent);
        c->node()->setName("ShopCell" + std::to_string(i));
        c->node()->setActive(true);
        c->node()->setLocalPosition({ui::kCanvasSize.x * static_cast<float>(i), 0, 0});
        c->Fill(shopDetail::FromJson(products[i]));
        cellLists.push_back(c);
        engine::Image* dot = ui::image(circleParent, "dot" + std::to_string(i), "economy/dot",
                                       {dotLeft + 28.0f * static_cast<float>(i), 0, 0}, {18, 18});
        dot->setRaycastTarget(false);
        pages->Rounds.push_back(dot);
    }
}

void ShopUI::InitWithdrawals(const Json& options) {
    withdrawParent->destroyChildren();
    withdrawCells.clear();
    if (!options.is_array()) return;
    const float n = static_cast<float>(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
        WithdrawCell* w = WithdrawCell::Create(withdrawParent);
        // Centres the row on the parent: three options stand at -260, 0 and 260, two at -130 and
        // 130.
        w->node()->setLocalPosition({(static_cast<float>(i) - (n - 1) / 2) * 260.0f, 0, 0});
        w->Init(options[i]);
        withdrawCells.push_back(w);
    }
}

void ShopUI::onUIOptionClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "next") pages->next();
    if (code == "prev") pages->prev();
    if (code == "close") node()->destroy();
}

void ShopUI::onPointerDown(const engine::PointerEvent& e) {
    pressX_ = e.position.x;
}

// A drag to the left gives a negative distance and leads forward. From page 0 of three, -250 moves
// to page 1, while -150 is too short and keeps page 0. The page tests hold the number between the
// first and last page, and snap runs whether or not it changed.
void ShopUI::onPointerUp(const engine::PointerEvent& e) {
    if (pages->noOfPage == 0) return;
    const float d = e.position.x - pressX_;
    if (d < -kSwipePixels && pages->page < pages->noOfPage) {
        pages->page += 1;
    } else if (d > kSwipePixels && pages->page > 0) {
        pages->page -= 1;
    }
    pages->snap();
}

void ShopUI::update(double) {
    pages->colourDots();
    // Pages off the screen are switched off: nothing of them draws or can be pressed.
    const float x = shopParent->localPosition().x;
    for (size_t i = 0; i < cellLists.size(); ++i) {
        // With the strip one width to the left, page 1 is at 0 and on, while pages 0 and 2 are
        // exactly one width away and, the test being strict, off. Halfway between two pages both
        // are on.
        const float at = ui::kCanvasSize.x * static_cast<float>(i) + x;
        cellLists[i]->node()->setActive(std::abs(at) < ui::kCanvasSize.x);
    }
}
