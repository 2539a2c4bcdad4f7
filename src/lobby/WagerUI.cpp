#include "lobby/WagerUI.h"

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/UiBuild.h"
#include "lobby/LobbyLook.h"
#include "lobby/LobbyRequests.h"

WagerUI* WagerUI::Inst = nullptr;

namespace {

constexpr float kCellHeight = 110;

}  // namespace

std::string wagerCellText(int64_t stake) {
    return GS::FormatNumber(static_cast<double>(stake)) + "\nCHIPS";
}

WagerCell* WagerCell::Create(engine::Node* parent) {
    engine::Button* button = ui::button(parent, "WagerCell", "", {0, 0, 0}, {460, 100}, nullptr);
    auto* cell = button->node()->addComponent<WagerCell>();
    cell->coinTxt = ui::label(button->node(), "coinTxt", "", {0, 0, 0}, {460, 100}, 30);
    button->onClick = [cell] { cell->onWagerClick(); };
    return cell;
}

void WagerCell::Init(int64_t value) {
    stake = value;
    coinTxt->setText(wagerCellText(stake));
}

void WagerCell::onWagerClick() {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
    gs->SocketHandler_OnSocketEmit("selectTableAndJoin",
                                   wagerChoicePayload(stake, varientName(gs->_tableInfo._varient)));
    if (WagerUI::Inst) WagerUI::Inst->CloseUI();
}

WagerUI* WagerUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "WagerUI", {0, 0, 0}, ui::kCanvasSize);
    engine::Node* blur = ui::backdrop(root, "_blurBG", "", lobby::kDimColor)->node();
    auto* w = root->addComponent<WagerUI>();
    w->_blurBG = blur->addComponent<engine::GroupOpacity>();
    w->helpOBJ = lobby::panel(root, "helpOBJ", {0, 0, 0}, {560, 600})->node();
    w->helpOBJ->setLocalScale({0.5f, 0.5f, 1});
    ui::iconOn(ui::button(w->helpOBJ, "closeBtn", "Caption", {250, 270, 0}, {70, 70}, [w] { w->onCloseBtnClick(); }), "icons/close");
    engine::Node* view = ui::node(w->helpOBJ, "scroller", {0, -20, 0}, {480, 500});
    view->addComponent<engine::Image>()->setTint(engine::Color::clear());
    w->scroller = view->addComponent<engine::ScrollView>();
    w->contentParent = w->scroller->content();
    w->cellPrefab =
        engine::Template<WagerCell>([](engine::Node* parent) { return WagerCell::Create(parent); });
    return w;
}

void WagerUI::awake() {
    Inst = this;
}

void WagerUI::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void WagerUI::start() {
    engine::tweens().scale(helpOBJ, {1, 1, 1}, 0.5);
    _blurBG->setAlpha(0);
    engine::tweens().alpha(_blurBG->node(), 1, 0.5).onComplete([this] { isAnim = false; });
}

void WagerUI::update(double) {
    if (isAnim && scroller) scroller->setVerticalNormalizedPosition(0);
}

void WagerUI::Init(const std::vector<int64_t>& stakes) {
    float y = -kCellHeight / 2;
    for (int64_t stake : stakes) {
        WagerCell* cell = cellPrefab.instantiate(contentParent);
        cell->node()->setLocalPosition({0, y, 0});
        cell->node()->setActive(true);
        cell->Init(stake);
        y -= kCellHeight;
    }
    scroller->setContentSize({480, kCellHeight * static_cast<float>(stakes.size())});
}

void WagerUI::onCloseBtnClick() {
    shrinkAndDestroy();
}

void WagerUI::CloseUI() {
    shrinkAndDestroy();
}

void WagerUI::shrinkAndDestroy() {
    GS::Inst->PlaySFX(0);
    engine::tweens().scale(helpOBJ, {0, 0, 0}, 0.5);
    engine::tweens().alpha(_blurBG->node(), 0, 0.5);
    invoke("DestroyWager", 0.5, [this] { node()->destroy(); });
}
