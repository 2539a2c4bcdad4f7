/*
 * Flies a label to the pot and pays in its amount on arrival: InitChipsAndAnimation starts the
 * move, and the move's end calls FinishCollect, which updates the table and destroys the node.
 */
#include "table/collectChip.h"

#include "core/GS.h"
#include "core/Style.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Tween.h"
#include "table/PlayUI.h"
#include "table/TableArt.h"

engine::Template<collectChip> collectChip::makeTemplate() {
    return engine::Template<collectChip>([](engine::Node* parent) {
        engine::Node* root = parent->createChild("collectChip");
        root->setSize({90, 36});
        root->addComponent<engine::Image>(tableSprite(kArtChipLabel))->setRaycastTarget(false);
        engine::Node* text = root->createChild("chips");
        text->setSize({90, 36});
        text->addComponent<engine::Label>()->setFontSize(style::kFontBody);
        return root->addComponent<collectChip>();
    });
}

void collectChip::awake() {
    // Finds the label by the name makeTemplate gave it; this must happen before
    // InitChipsAndAnimation, which uses it unchecked.
    chips = node()->findChild("chips")->getComponent<engine::Label>();
}

void collectChip::InitChipsAndAnimation(engine::Vec3 destination, double amount, double seconds) {
    _amount = amount;
    chips->setText(GS::FormatNumber(amount));
    engine::tweens().move(node(), destination, seconds).onComplete([this] { FinishCollect(); });
}

void collectChip::FinishCollect() {
    // If the table is gone the amount is dropped, but the label still removes itself.
    if (PlayUI::Inst) {
        PlayUI* table = PlayUI::Inst;
        // WinnerDeclare hides the pot after a game, so the first label to arrive brings it back.
        if (!table->centerChip->activeSelf()) table->centerChip->setActive(true);
        table->UpdatePotValue(_amount);
    }
    node()->destroy();
}
