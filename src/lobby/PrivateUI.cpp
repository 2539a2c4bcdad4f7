/*
 * Builds and runs the popup in which a player picks a stake and table size, or creates or joins a
 * private table. Create lays out all steps under one root and ends with open(), which picks the
 * first step from GS's isPrivate flag and fills in stakes and texts. Button codes then go through
 * OnUiClick, which swaps steps by switching their nodes on and off. The slider keeps betIndex up
 * to date, and the seat buttons turn that index into a request. Sending a request destroys the
 * popup at once, while closing it fades it out first.
 */
#include "lobby/PrivateUI.h"

#include <algorithm>

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "lobby/LobbyLook.h"
#include "lobby/LobbyRequests.h"
#include "lobby/StakeLadder.h"

namespace {

// Neither lookup is checked, so the name must be the caption name that was given to ui::button.
engine::Label* caption(engine::Button* button, const char* name) {
    return button->node()->findChild(name)->getComponent<engine::Label>();
}

}  // namespace

// The handler captures nothing and looks up GS::Inst when the event arrives, so it doesn't depend
// on an open popup. It fills tableList, whereas the slider here runs on _BetValues.
void PrivateUI::RegisterEvents(GS& gs) {
    gs.registerHandler("tableList", [](const Json& envelope) {
        // The conditional yields a temporary, which the const reference keeps alive until the
        // handler returns.
        const Json& data = envelope.contains("data") ? envelope["data"] : Json();
        if (auto stakes = readTableList(data)) {
            GS::Inst->tableList = std::move(*stakes);
        } else {
            // Data that is not an array also ends up here; the previous tableList stays in place.
            engine::log().warn("[PrivateUI] tableList dropped: an element is not a whole number");
        }
    });
}

PrivateUI* PrivateUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "PrivateUI", {0, 0, 0}, ui::kCanvasSize);
    auto* p = root->addComponent<PrivateUI>();
    // Keeps the bare pointer, not a copy of the text, so pass string literals, which outlive the
    // buttons.
    auto click = [p](const char* code) { return [p, code] { p->OnUiClick(code); }; };

    p->_BG = root->addComponent<engine::GroupOpacity>();
    // The dimmed backdrop also keeps touches away from the dashboard below.
    ui::backdrop(root, "Dim", "", lobby::kDimColor);
    // One panel for the three steps, as tall as the chooser needs; the other two centre their
    // content in the room below the header.
    const engine::Vec2 panelSize{760, 480};
    lobby::panel(root, "Panel", {0, 0, 0}, panelSize);
    const float contentTop = panelSize.y / 2 - ui::headerHeight();
    // The midpoint between the header's lower edge and the panel's bottom. With a header 80 high,
    // contentTop is 160 and the bottom is -240, which gives -40.
    const float contentMiddle = (contentTop - panelSize.y / 2) / 2;
    // The corner cross at the panel's right, level with the header's title.
    const engine::Vec3 corner{panelSize.x / 2 - style::kSpace3 - style::kTouchTarget / 2,
                              panelSize.y / 2 - style::kSpace3 - ui::kHeaderTitleHeight / 2, 0};

    // The titles: the private choice's and the public chooser's, in the popups' one header style.
    p->privateTitle = ui::node(root, "privateTitle", {0, 0, 0}, panelSize);
    ui::header(p->privateTitle, "privateTitleLbl");
    p->SelectTitle = ui::node(root, "SelectTitle", {0, 0, 0}, panelSize);
    p->SELECTTABLE = ui::header(p->SelectTitle, "SELECTTABLE");

    // The create-or-join choice.
    p->privateMain = ui::node(root, "privateMain", {0, 0, 0}, panelSize);
    p->CreateTable = caption(ui::primary(ui::button(p->privateMain, "createBtn", "CreateTable",
                                                    {-170, contentMiddle, 0}, {300, 120}, click("create"))),
                             "CreateTable");
    p->JoinTable1 = caption(
        ui::button(p->privateMain, "joinBtn", "JoinTable1", {170, contentMiddle, 0}, {300, 120}, click("join")),
        "JoinTable1");
    // Every step of the private table closes from the same corner cross.
    engine::Button* close1 = ui::button(p->privateMain, "closeBtn", "Close1", corner, {84, 84}, click("close"));
    p->Close1 = close1->node()->findChild("Close1")->getComponent<engine::Label>();
    ui::iconOn(close1, "icons/close");

    // The stake and seat chooser: the stake's caption and amount over a slider that shows its
    // lowest and highest stake at its ends, the two table sizes below.
    p->privateObj = ui::node(root, "privateObj", {0, 0, 0}, panelSize);
    p->Buyinamount = ui::label(p->privateObj, "Buyinamount", "", {0, contentTop - 44, 0}, {500, 40}, 30);
    p->betValueTxt = ui::label(p->privateObj, "betValueTxt", "", {0, contentTop - 98, 0}, {300, 50}, 36);
    p->betValueTxt->setColor(style::color(style::kTextGold));
    constexpr engine::Vec2 kTrack{560, 20};
    const float sliderY = contentTop - 150;
    engine::Node* slider = ui::image(p->privateObj, "betSlider", "ui/sliderTrack", {0, sliderY, 0}, kTrack)->node();
    p->betSlider = slider->addComponent<engine::Slider>();
    // The slider's value is a position in the stake ladder, not an amount, so it has to move in
    // whole steps.
    p->betSlider->setWholeNumbers(true);
    p->betSlider->onValueChanged = [p](float value) { p->OnSliderValueChange(value); };
    engine::Image* fill = ui::image(slider, "Fill", "ui/sliderFill", {0, 0, 0}, kTrack);
    // Fill and handle lie over the track, whose node carries the slider; as raycast targets they
    // would take the touches meant for it.
    fill->setRaycastTarget(false);
    p->betSlider->setFillRect(fill->node());
    engine::Image* handle = ui::image(slider, "Handle", "ui/sliderThumb", {0, 0, 0}, {44, 44});
    handle->setRaycastTarget(false);
    p->betSlider->setHandleRect(handle->node());
    // The ends sit at x -280 and 280. These two labels have no member, so open() finds them by
    // these names; rename them in both places.
    for (auto [name, x] : {std::pair{"betMinTxt", -kTrack.x / 2}, std::pair{"betMaxTxt", kTrack.x / 2}}) {
        engine::Label* limit =
            ui::label(p->privateObj, name, "", {x, sliderY - 42, 0}, {160, 32}, style::kFontCaption);
        limit->setColor(style::color(style::kTextSecondary));
    }
    // The 50 is half the button height, so the buttons' lower edge stays kSpace4 above the panel's
    // bottom.
    const float seatsY = -panelSize.y / 2 + style::kSpace4 + 50;
    p->_4PLAYER = caption(ui::primary(ui::button(p->privateObj, "4PlayerBtn", "_4PLAYER", {-150, seatsY, 0},
                                                 {240, 100}, [p] { p->OnPlayOptionsClick(4); })),
                          "_4PLAYER");
    p->_5PLAYER = caption(ui::primary(ui::button(p->privateObj, "5PlayerBtn", "_5PLAYER", {150, seatsY, 0},
                                                 {240, 100}, [p] { p->OnPlayOptionsClick(5); })),
                          "_5PLAYER");
    ui::iconOn(ui::button(p->privateObj, "privateCloseBtn", "Caption", corner, {84, 84}, click("privateclose")),
               "icons/close");

    // The code entry: a light field with its placeholder until the player types, the caret in ink.
    p->joinObj = ui::node(root, "joinObj", {0, 0, 0}, panelSize);
    p->ENTERPRIVATETABLECODE =
        ui::label(p->joinObj, "ENTERPRIVATETABLECODE", "", {0, contentMiddle + 110, 0}, {600, 40}, 30);
    constexpr engine::Vec2 kField{420, 70};
    engine::Node* field =
        ui::image(p->joinObj, "joinCodeField", "ui/textField", {0, contentMiddle + 30, 0}, kField)->node();
    engine::Label* typed = ui::label(field, "Text", "", {0, 0, 0}, {kField.x - 2 * style::kSpace3, kField.y},
                                     style::kFontHeading);
    typed->setAlignment(engine::TextAlign::Left);
    ui::image(field, "Caret", "", {0, 0, 0}, {2, 40}, style::color(style::kInkBlack))->setRaycastTarget(false);
    p->joinCodeField = field->addComponent<engine::TextField>();
    p->joinCodeField->setTextColor(style::color(style::kInkBlack));
    p->JoinTable2 = caption(ui::primary(ui::button(p->joinObj, "joinTableBtn", "JoinTable2",
                                                   {0, contentMiddle - 90, 0}, {260, 80}, click("jointable"))),
                            "JoinTable2");
    engine::Button* close2 = ui::button(p->joinObj, "joinCloseBtn", "Close2", corner, {84, 84}, click("joinclose"));
    p->Close2 = close2->node()->findChild("Close2")->getComponent<engine::Label>();
    ui::iconOn(close2, "icons/close");
    // open() sets the other steps but leaves this one alone, so it has to be hidden here.
    p->joinObj->setActive(false);

    // Must come last: open() writes to the labels, slider and field created above.
    p->open();
    return p;
}

// Read afresh on each call, not stored at opening, so a change of the flag while the popup is up
// alters what the cross does and which request is sent.
bool PrivateUI::privateMode() const {
    return GS::Inst->isPrivate;
}

void PrivateUI::open() {
    GS* gs = GS::Inst;
    ui::show(node(), true);
    // Starts from transparent so that the tween to 1 shows as a fade-in.
    _BG->setAlpha(0);
    engine::tweens().alpha(node(), 1, 0.3);

    const bool isPrivate = privateMode();
    // Private play starts at the create-or-join choice; public play goes straight to the chooser.
    // The titles are separate nodes, so the private one stays up while its steps change.
    privateMain->setActive(isPrivate);
    privateTitle->setActive(isPrivate);
    privateObj->setActive(!isPrivate);
    SelectTitle->setActive(!isPrivate);

    const std::vector<int32_t>& ladder = gs->_BetValues;
    // The top position depends on the player's chips as well as the ladder, and betMaxTxt shows
    // the stake at that position.
    const int maxIndex = stakeSliderMax(ladder, gs->_myDetail.chips);
    betSlider->setMinValue(0);
    betSlider->setMaxValue(static_cast<float>(maxIndex));
    // The range is set before the value, so the preselection is placed within the new limits and
    // not those of the slider's earlier state.
    betSlider->setValueWithoutNotify(
        static_cast<float>(stakePreselection(ladder, gs->_tableInfo.boot_amount, maxIndex)));
    betValueTxt->setText(GS::FormatNumber(stakeAt(ladder, static_cast<int>(betSlider->value()))));
    privateObj->findChild("betMinTxt")->getComponent<engine::Label>()->setText(GS::FormatNumber(stakeAt(ladder, 0)));
    privateObj->findChild("betMaxTxt")
        ->getComponent<engine::Label>()
        ->setText(GS::FormatNumber(stakeAt(ladder, maxIndex)));
    // The silent set above doesn't run the callback, so it is called by hand; otherwise betIndex
    // would not match the stake shown, and a seat button would send the wrong one.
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
    joinCodeField->setHint(texts.TableCode);
}

void PrivateUI::close() {
    // The node lives on until the fade ends, and is destroyed only then.
    engine::tweens().alpha(node(), 0, 0.3).onComplete([this] { node()->destroy(); });
}

// Codes come from the click lambdas in Create; an unknown code does nothing.
void PrivateUI::OnUiClick(const std::string& code) {
    GS* gs = GS::Inst;
    if (code == "create") {
        privateMain->setActive(false);
        privateObj->setActive(true);
        gs->_tableInfo._varient = Varient::normal;
    } else if (code == "join") {
        // Clears a code left from an earlier visit, since joinclose merely hides the field.
        joinCodeField->setText("");
        privateMain->setActive(false);
        joinObj->setActive(true);
        // Ready for typing at once: the caret shows in the field before its placeholder.
        joinCodeField->focus();
    } else if (code == "jointable") {
        gs->CustomeEvents("JoinPrivateTable");
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
        gs->SocketHandler_OnSocketEmit("joinPrivateTable", joinPrivateTablePayload(joinCodeField->text()));
        // The code has been read from the field by now, so the popup can go without a fade;
        // nothing here waits for the answer.
        node()->destroy();
    } else if (code == "joinclose") {
        joinObj->setActive(false);
        privateMain->setActive(true);
    } else if (code == "privateclose") {
        // The chooser is shared. In private mode its cross steps back to the choice; in public
        // mode there is no earlier step, so the popup closes.
        if (privateMode()) {
            privateObj->setActive(false);
            privateMain->setActive(true);
        } else {
            close();
        }
    } else if (code == "close") {
        // Blocks further taps on the popup during the 0.3 second fade, while its buttons still
        // exist.
        _BG->setInteractable(false);
        close();
    }
}

void PrivateUI::OnPlayOptionsClick(int seats) {
    GS* gs = GS::Inst;
    gs->CustomeEvents("CreatePrivateTable");
    gs->PlaySFX(0);
    // Set before the payload is built, because gameType is taken from it.
    gs->_tableInfo._varient = Varient::normal;
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
    // With ladder {100, 250, 500}, betIndex 2 and the 4-player button, this sends bv 500 and ms 4.
    const Json payload =
        tableChoicePayload(stakeAt(gs->_BetValues, betIndex), seats, varientName(gs->_tableInfo._varient));
    gs->SocketHandler_OnSocketEmit(privateMode() ? "createPrivateTable" : "selectTableAndJoin", payload);
    // Comes last because the payload and the choice of request need this object's state.
    node()->destroy();
}

void PrivateUI::OnSliderValueChange(float value) {
    // The cast drops any fraction, and a negative value such as -1 becomes 0. There is no upper
    // limit here; that rests on the slider's maximum. Label and request both use this index, so
    // they name the same stake.
    betIndex = std::max(0, static_cast<int>(value));
    betValueTxt->setText(GS::FormatNumber(stakeAt(GS::Inst->_BetValues, betIndex)));
}
