/*
 * Announces a new level and its chip bonus in a popup. Create reads the level and chips from GS
 * once, so they must be stored there before it is called. The close button leads to OnUIClick,
 * which sets off the dashboard's chip effect, fades the popup out, offers an interstitial and
 * destroys the node.
 */
#include "economy/LevelUp.h"

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "economy/EconomyText.h"
#include "economy/EconomyTexts.h"
#include "economy/AdmobManagar.h"
#include "lobby/DashboardUI.h"
#include "lobby/LobbyLook.h"

LevelUp* LevelUp::Inst = nullptr;

LevelUp* LevelUp::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "LevelUp", {0, 0, 0}, ui::kCanvasSize);
    auto* l = root->addComponent<LevelUp>();
    ui::backdrop(root, "dim", "", lobby::kDimColor);
    // The group is on the root, so one alpha tween fades dim and panel together.
    l->group = root->addComponent<engine::GroupOpacity>();
    l->panel = lobby::panel(root, "panel", {0, 0, 0}, {640, 400})->node();
    GS* gs = GS::Inst;
    l->title = ui::label(l->panel, "title", economy::concat({economy::texts().level, std::to_string(gs->levelBonus.level)}), {0, 130, 0},
                         {560, 70}, 48);
    l->title->setColor(style::color(style::kTextGold));
    l->message = ui::label(l->panel, "message",
                           "Your Level Up Bonus is " + GS::FormatNumber(gs->levelBonus.chips) + " Chips",
                           {0, 20, 0}, {560, 110}, style::kFontButton);
    l->message->setWrap(true);
    engine::Button* close =
        ui::button(l->panel, "closeBtn", "Caption", {0, -130, 0}, {220, 70}, [l] { l->OnUIClick("close"); });
    lobby::captioned(close, gs->_localData.Alert.OK, style::kFontButton);

    l->group->setAlpha(0);
    engine::tweens().alpha(root, 1, 0.5);
    l->panel->setLocalScale({0, 0, 1});
    engine::tweens().scale(l->panel, {1, 1, 1}, 0.5);
    return l;
}

void LevelUp::awake() {
    Inst = this;
}

void LevelUp::onDestroy() {
    // Clears the pointer only if it is still this popup's; a newer popup that has taken Inst over
    // keeps it.
    if (Inst == this) Inst = nullptr;
}

void LevelUp::OnUIClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    // After the first close the clicks still sound but do nothing, so the effect and the
    // interstitial offer happen once per popup.
    if (code != "close" || closing_) return;
    closing_ = true;
    if (DashboardUI::Inst && DashboardUI::Inst->chipsBlast) DashboardUI::Inst->chipsBlast->emit(100);
    engine::tweens().scale(panel, {0, 0, 1}, 0.5);
    // Destruction waits for the fade and comes last in the callback, because the callback belongs
    // to this popup.
    engine::tweens().alpha(node(), 0, 0.5).onComplete([this] {
        AdmobManagar::OfferInterstitial(30);
        node()->destroy();
    });
}
