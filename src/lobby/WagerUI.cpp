/*
 * Shows a scrolling list of stakes and turns a press on one into a request to join a table. Create
 * builds the panel and gives the recycling list two callbacks, one that makes a cell and one that
 * fills it from stakes_; Init then supplies the stakes. A pressed cell sends the request itself
 * and closes the screen through WagerUI::Inst.
 */
#include "lobby/WagerUI.h"

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "lobby/LobbyLook.h"
#include "lobby/LobbyRequests.h"

WagerUI* WagerUI::Inst = nullptr;

namespace {

// Row height of the list; the cells are 100 high, which leaves 10 between them.
constexpr float kCellHeight = 110;

}  // namespace

std::string wagerCellText(int64_t stake) {
    return GS::FormatNumber(static_cast<double>(stake)) + "\nCHIPS";
}

WagerCell* WagerCell::Create(engine::Node* parent) {
    engine::Button* button = ui::button(parent, "WagerCell", "", {0, 0, 0}, {460, 100}, nullptr);
    auto* cell = button->node()->addComponent<WagerCell>();
    cell->coinTxt = ui::label(button->node(), "coinTxt", "", {0, 0, 0}, {460, 100}, 30);
    // Set after the button is made, because the handler needs the cell, which is itself a
    // component on the button's node.
    button->onClick = [cell] { cell->onWagerClick(); };
    return cell;
}

// Called again whenever the list reuses the cell for another row, so the stake and its text must
// change together: the click sends the stake field, not the text.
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
    ui::label(w->helpOBJ, "SELECTTABLE", GS::Inst ? GS::Inst->_localData.privateTable.SELECTTABLE : "",
              {-30, 262, 0}, {400, 54}, style::kFontHeading);
    ui::iconOn(ui::button(w->helpOBJ, "closeBtn", "Caption", {250, 270, 0}, {70, 70}, [w] { w->onCloseBtnClick(); }), "icons/close");
    engine::Node* view = ui::node(w->helpOBJ, "scroller", {0, -36, 0}, {480, 500});
    view->addComponent<engine::Image>()->setTint(engine::Color::clear());
    w->scroller = view->addComponent<engine::ScrollView>();
    w->contentParent = w->scroller->content();
    w->cellPrefab =
        engine::Template<WagerCell>([](engine::Node* parent) { return WagerCell::Create(parent); });
    w->list_ = view->addComponent<engine::RecyclingList>();
    w->list_->setItemHeight(kCellHeight);
    w->list_->makeItem = [w](engine::Node* parent) { return w->cellPrefab.instantiate(parent)->node(); };
    w->list_->fill = [w](engine::Node* cell, int index) {
        // The index is used unchecked, so the list's item count must match the size of stakes_.
        cell->getComponent<WagerCell>()->Init(w->stakes_[static_cast<std::size_t>(index)]);
    };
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
    // Clearing isAnim when the fade ends releases the scroll position that update holds until
    // then.
    engine::tweens().alpha(_blurBG->node(), 1, 0.5).onComplete([this] { isAnim = false; });
}

void WagerUI::update(double) {
    // Pins the list at position 0 on each frame of the opening, so it cannot be scrolled before
    // the fade is over.
    if (isAnim && scroller) scroller->setVerticalNormalizedPosition(0);
}

void WagerUI::Init(const std::vector<int64_t>& stakes) {
    // The stakes are stored before the count is set, because fill reads stakes_ for the rows the
    // count announces. An empty vector gives an empty list.
    stakes_ = stakes;
    list_->setItemCount(static_cast<int>(stakes_.size()));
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
    // The delay equals the length of both tweens, so the node goes when the panel has shrunk away.
    invoke("DestroyWager", 0.5, [this] { node()->destroy(); });
}
