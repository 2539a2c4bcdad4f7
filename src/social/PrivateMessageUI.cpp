/*
 * Runs a popup that is built once, then shown and hidden by sliding its panel between two
 * reference nodes while the backdrop fades. Create leaves it inactive, OpenScreen activates it and
 * starts both movements, and any of its three buttons closes it.
 */
#include "social/PrivateMessageUI.h"

#include "core/GS.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "lobby/LobbyLook.h"

PrivateMessageUI* PrivateMessageUI::Inst = nullptr;

PrivateMessageUI* PrivateMessageUI::Create(engine::Node* tableScreen) {
    engine::Node* root = ui::node(tableScreen, "PrivateMessageUI", {0, 0, 0}, ui::kCanvasSize);
    engine::Node* blur = ui::backdrop(root, "_blurBG", "", lobby::kDimColor)->node();
    auto* p = root->addComponent<PrivateMessageUI>();
    // The opacity group sits on the backdrop and not on the root, so the fade leaves the panel
    // alone; that one only slides.
    p->_blurBG = blur->addComponent<engine::GroupOpacity>();
    p->topRef = ui::node(root, "topRef", {0, 0, 0}, {10, 10});
    p->bottomRef = ui::node(root, "bottomRef", {0, -800, 0}, {10, 10});
    p->popUp = lobby::panel(root, "popUp", p->bottomRef->localPosition(), {600, 460})->node();
    ui::iconOn(ui::button(p->popUp, "closeBtn", "Caption", {250, 186, 0}, {84, 84}, [p] { p->OnUIBtnClick("close"); }),
               "icons/close");
    ui::button(p->popUp, "sendBtn", "Caption", {-110, -180, 0}, {180, 64}, [p] { p->OnUIBtnClick("send"); });
    ui::button(p->popUp, "allBtn", "Caption", {110, -180, 0}, {180, 64}, [p] { p->OnUIBtnClick("all"); });
    root->setActive(false);
    return p;
}

void PrivateMessageUI::awake() { Inst = this; }

void PrivateMessageUI::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

bool PrivateMessageUI::isOpen() const { return node()->activeSelf(); }

void PrivateMessageUI::OpenScreen(int si) {
    _toSi = si;
    node()->setActive(true);
    // Moves the popup last among its siblings, which puts it in front of table elements added
    // after it.
    node()->setAsLastSibling();
    _blurBG->setAlpha(0);
    engine::tweens().alpha(_blurBG->node(), 1, 0.6);
    engine::tweens().moveLocal(popUp, topRef->localPosition(), 0.6).setEase(engine::Ease::OutBack);
}

void PrivateMessageUI::OnUIBtnClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "close" || code == "send" || code == "all") close();
}

void PrivateMessageUI::close() {
    engine::tweens().moveLocal(popUp, bottomRef->localPosition(), 0.5).setEase(engine::Ease::InBack);
    // The node is switched off after the longer of the two movements, 0.6 against 0.5 seconds, so
    // isOpen stays true until then.
    engine::tweens().alpha(_blurBG->node(), 0, 0.6).onComplete([this] { node()->setActive(false); });
}
