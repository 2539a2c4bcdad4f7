/*
 * Shows one withdrawal option as a button with a coin picture, a dollar amount and a price in
 * chips. Create picks the picture from the cell's place among its siblings, Init then fills in the
 * option's values, and a press sends the request to the server.
 */
#include "economy/WithdrawCell.h"

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "economy/EconomyText.h"
#include "economy/EconomyArt.h"
#include "lobby/LobbyLook.h"

WithdrawCell* WithdrawCell::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "WithdrawCell", {0, 0, 0}, {240, 96});
    auto* w = root->addComponent<WithdrawCell>();
    engine::Button* b = ui::button(root, "withdrawBtn", "", {0, 0, 0}, {240, 96}, [w] { w->OnBtnClick(); });
    w->coinImg = ui::image(b->node(), "coinImg", "", {-80, 0, 0}, {70, 70});
    w->coinImg->setRaycastTarget(false);
    w->coinTxt = ui::label(b->node(), "coinTxt", "", {35, 18, 0}, {150, 40}, style::kFontButton);
    w->coinTxt->setColor(style::color(style::kTextGold));
    w->priceTxt = ui::label(b->node(), "priceTxt", "", {35, -22, 0}, {150, 34}, style::kFontCaption);
    auto& sprites = engine::Engine::current()->sprites();
    for (int i = 0; i < economy::kCoinCount; ++i) w->coinSprites.push_back(sprites.get("economy/coin-" + std::to_string(i)));
    // The first cell stands at position 1.
    const auto s = static_cast<int>(parent->childCount());
    const int n = static_cast<int>(w->coinSprites.size());
    // The new cell is already among the parent's children, so the first one counts 1 and gets
    // coin-0. The pictures repeat when they run out: with 4 of them the fifth cell gives (4 % 4 +
    // 4) % 4 = 0, coin-0 again. kCoinCount must be at least 1.
    w->coinImg->setSprite(w->coinSprites[static_cast<size_t>(((s - 1) % n + n) % n)]);
    return w;
}

void WithdrawCell::Init(const Json& option) {
    id = GS::checkINTParseAndGetValue(option, "id", 0);
    chips = GS::checkINTParseAndGetValue(option, "chips", 0);
    amount = GS::checkINTParseAndGetValue(option, "amount", 0);
    coinTxt->setText(economy::concat({"$", GS::FormatNumber(amount)}));
    priceTxt->setText(GS::FormatNumber(chips) + " CHIPS");
}

void WithdrawCell::OnBtnClick() {
    GS::Inst->PlaySFX(0);
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
    Json payload = Json::object();
    // Only the id is sent; the chips and the amount serve the labels.
    payload["id"] = id;
    GS::Inst->SocketHandler_OnSocketEmit("withdrawChips", payload);
}
