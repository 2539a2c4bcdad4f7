#include "lobby/PrivateUI.h"

#include <algorithm>

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/UiBuild.h"
#include "lobby/LobbyLook.h"
#include "lobby/LobbyRequests.h"
#include "lobby/StakeLadder.h"

namespace {

engine::Label* caption(engine::Button* button, const char* name) {
    return button->node()->findChild(name)->getComponent<engine::Label>();
}

}  // namespace

void PrivateUI::RegisterEvents(GS& gs) {
    gs.registerHandler("tableList", [](const Json& envelope) {
        const Json& data = envelope.contains("data") ? envelope["data"] : Json();
        if (auto stakes = readTableList(data)) {
            GS::Inst->tableList = std::move(*stakes);
        } else {
            engine::log().warn("[PrivateUI] tableList dropped: an element is not a whole number");
        }
    });
}

PrivateUI* PrivateUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "PrivateUI", {0, 0, 0}, ui::kCanvasSize);
    auto* p = root->addComponent<PrivateUI>();
    auto click = [p](const char* code) { return [p, code] { p->OnUiClick(code); }; };

    p->_BG = root->addComponent<engine::GroupOpacity>();
    // The dimmed backdrop also keeps touches away from the dashboard below.
    ui::backdrop(root, "Dim", "", lobby::kDimColor);
    lobby::panel(root, "Panel", {0, 0, 0}, {820, 520});

    p->privateTitle = ui::image(root, "privateTitle", "ui/privateTitle", {0, 220, 0}, {420, 70})->node();
    // The ribbon names the choice below it, in dark ink on the gold.
    ui::label(p->privateTitle, "privateTitleLbl", "", {0, 0, 0}, {400, 60}, style::kFontButton)
        ->setColor(style::color(style::kTextOnGold));
    p->SelectTitle = ui::node(root, "SelectTitle", {0, 220, 0}, {420, 70});
    p->SELECTTABLE = ui::label(p->SelectTitle, "SELECTTABLE", "", {0, 0, 0}, {420, 70}, 36);

    // The create-or-join choice.
    p->privateMain = ui::node(root, "privateMain", {0, -20, 0}, {760, 380});
    p->CreateTable = caption(
        ui::button(p->privateMain, "createBtn", "CreateTable", {-170, 40, 0}, {300, 120}, click("create")),
        "CreateTable");
    p->JoinTable1 =
        caption(ui::button(p->privateMain, "joinBtn", "JoinTable1", {170, 40, 0}, {300, 120}, click("join")),
                "JoinTable1");
    // Every step of the private table closes from the same corner cross.
    engine::Button* close1 = ui::button(p->privateMain, "closeBtn", "Close1", {360, 230, 0}, {84, 84}, click("close"));
    p->Close1 = close1->node()->findChild("Close1")->getComponent<engine::Label>();
    ui::iconOn(close1, "icons/close");

    // The stake and seat chooser.
    p->privateObj = ui::node(root, "privateObj", {0, -20, 0}, {760, 380});
    p->Buyinamount = ui::label(p->privateObj, "Buyinamount", "", {0, 140, 0}, {500, 40}, 30);
    engine::Node* slider = ui::image(p->privateObj, "betSlider", "", {0, 70, 0}, {560, 16},
                                     style::color(style::kTextMuted))
                               ->node();
    p->betSlider = slider->addComponent<engine::Slider>();
    p->betSlider->setWholeNumbers(true);
    p->betSlider->onValueChanged = [p](float value) { p->OnSliderValueChange(value); };
    engine::Image* handle =
        ui::image(slider, "Handle", "", {0, 0, 0}, {36, 36}, style::color(style::kGold));
    handle->setRaycastTarget(false);
    p->betValueTxt = ui::label(p->privateObj, "betValueTxt", "", {0, 15, 0}, {300, 50}, 36);
    p->_4PLAYER = caption(ui::button(p->privateObj, "4PlayerBtn", "_4PLAYER", {-150, -80, 0}, {240, 100},
                                     [p] { p->OnPlayOptionsClick(4); }),
                          "_4PLAYER");
    p->_5PLAYER = caption(ui::button(p->privateObj, "5PlayerBtn", "_5PLAYER", {150, -80, 0}, {240, 100},
                                     [p] { p->OnPlayOptionsClick(5); }),
                          "_5PLAYER");
    ui::iconOn(ui::button(p->privateObj, "privateCloseBtn", "Caption", {360, 230, 0}, {84, 84}, click("privateclose")),
               "icons/close");

    // The code entry.
    p->joinObj = ui::node(root, "joinObj", {0, -20, 0}, {760, 380});
    p->ENTERPRIVATETABLECODE = ui::label(p->joinObj, "ENTERPRIVATETABLECODE", "", {0, 120, 0}, {600, 40}, 30);
    engine::Node* field =
        ui::image(p->joinObj, "joinCodeField", "ui/textField", {0, 40, 0}, {420, 70})->node();
    p->joinCodeField = field->addComponent<engine::TextField>();
    p->JoinTable2 = caption(
        ui::button(p->joinObj, "joinTableBtn", "JoinTable2", {0, -90, 0}, {260, 80}, click("jointable")),
        "JoinTable2");
    engine::Button* close2 = ui::button(p->joinObj, "joinCloseBtn", "Close2", {360, 230, 0}, {84, 84}, click("joinclose"));
    p->Close2 = close2->node()->findChild("Close2")->getComponent<engine::Label>();
    ui::iconOn(close2, "icons/close");
    p->joinObj->setActive(false);

    p->open();
    return p;
}

bool PrivateUI::privateMode() const {
    return GS::Inst->isPrivate;
}

void PrivateUI::open() {
    GS* gs = GS::Inst;
    ui::show(node(), true);
    _BG->setAlpha(0);
    engine::tweens().alpha(node(), 1, 0.3);

    const bool isPrivate = privateMode();
    privateMain->setActive(isPrivate);
    privateTitle->setActive(isPrivate);
    privateObj->setActive(!isPrivate);
    SelectTitle->setActive(!isPrivate);

    const std::vector<int32_t>& ladder = gs->_BetValues;
    const int maxIndex = stakeSliderMax(ladder, gs->_myDetail.chips);
    betSlider->setMinValue(0);
    betSlider->setMaxValue(static_cast<float>(maxIndex));
    betSlider->setValueWithoutNotify(
        static_cast<float>(stakePreselection(ladder, gs->_tableInfo.boot_amount, maxIndex)));
    betValueTxt->setText(GS::FormatNumber(stakeAt(ladder, static_cast<int>(betSlider->value()))));
    OnSliderValueChange(betSlider->value());

    const auto& texts = gs->_localData.privateTable;
    CreateTable->setText(texts.CreateTable);
    JoinTable1->setText(texts.JoinTable);
    JoinTable2->setText(texts.JoinTable);
    SELECTTABLE->setText(texts.SELECTTABLE);
    privateTitle->findChild("privateTitleLbl")
        ->getComponent<engine::Label>()
        ->setText(texts.CreateTable + " / " + texts.JoinTable);
    Buyinamount->setText(texts.Buyinamount);
    _4PLAYER->setText("4 " + texts.PLAYER);
    _5PLAYER->setText("5 " + texts.PLAYER);
    ENTERPRIVATETABLECODE->setText(texts.ENTERPRIVATETABLECODE);
}

void PrivateUI::close() {
    engine::tweens().alpha(node(), 0, 0.3).onComplete([this] { node()->destroy(); });
}

void PrivateUI::OnUiClick(const std::string& code) {
    GS* gs = GS::Inst;
    if (code == "create") {
        privateMain->setActive(false);
        privateObj->setActive(true);
        gs->_tableInfo._varient = Varient::normal;
    } else if (code == "join") {
        joinCodeField->setText("");
        privateMain->setActive(false);
        joinObj->setActive(true);
    } else if (code == "jointable") {
        gs->CustomeEvents("JoinPrivateTable");
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
        gs->SocketHandler_OnSocketEmit("joinPrivateTable", joinPrivateTablePayload(joinCodeField->text()));
        node()->destroy();
    } else if (code == "joinclose") {
        joinObj->setActive(false);
        privateMain->setActive(true);
    } else if (code == "privateclose") {
        if (privateMode()) {
            privateObj->setActive(false);
            privateMain->setActive(true);
        } else {
            close();
        }
    } else if (code == "close") {
        _BG->setInteractable(false);
        close();
    }
}

void PrivateUI::OnPlayOptionsClick(int seats) {
    GS* gs = GS::Inst;
    gs->CustomeEvents("CreatePrivateTable");
    gs->PlaySFX(0);
    gs->_tableInfo._varient = Varient::normal;
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
    const Json payload =
        tableChoicePayload(stakeAt(gs->_BetValues, betIndex), seats, varientName(gs->_tableInfo._varient));
    gs->SocketHandler_OnSocketEmit(privateMode() ? "createPrivateTable" : "selectTableAndJoin", payload);
    node()->destroy();
}

void PrivateUI::OnSliderValueChange(float value) {
    betIndex = std::max(0, static_cast<int>(value));
    if (engine::Node* handle = betSlider->node()->findChild("Handle")) {
        const float width = betSlider->node()->size().x;
        handle->setLocalPosition({-width / 2 + width * betSlider->normalizedValue(), 0, 0});
    }
    betValueTxt->setText(GS::FormatNumber(stakeAt(GS::Inst->_BetValues, betIndex)));
}
