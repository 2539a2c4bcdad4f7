/*
 * Builds one row of the buddies list and refills it for whichever entry the list hands it. The
 * button handlers capture the row, not an entry, and read the detail stored by the latest Init, so
 * a reused row acts on the buddy it now shows. An answer or removal goes to the server, updates
 * the shared buddyIds set, and then has the open screen drop the entry.
 */
#include "social/BuddieCell.h"

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "social/SocialPopup.h"
#include "profile/IMGLoader.h"

BuddieCell* BuddieCell::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "BuddieCell", {0, 0, 0}, {940, BuddiesUI::kRowHeight});
    auto* c = root->addComponent<BuddieCell>();
    ui::image(root, "rowBG", "ui/panel", {0, 0, 0}, {940, BuddiesUI::kRowHeight - 8})->setRaycastTarget(false);
    c->rankTxt = ui::label(root, "rankTxt", "", {-420, 0, 0}, {80, 60}, style::kFontHeading);
    c->profileImg = social::picture(root, "profileImg", {-320, 0, 0}, 72);
    c->onlineMark = ui::image(root, "onlineMark", "", {-292, -28, 0}, {18, 18}, style::color(style::kSuccess));
    c->onlineMark->setRaycastTarget(false);
    c->usernameTxt = ui::label(root, "usernameTxt", "", {-130, 0, 0}, {260, 60}, style::kFontBody);
    c->usernameTxt->setAlignment(engine::TextAlign::Left);

    engine::Button* accept = ui::button(root, "acceptObj", "ACCEPT", {130, 0, 0}, {220, 64}, [c] { c->onOptionClick(1); });
    engine::Button* decline =
        ui::button(root, "declineObj", "DECLINE", {360, 0, 0}, {220, 64}, [c] { c->onOptionClick(0); });
    c->acceptObj = accept->node();
    c->declineObj = decline->node();
    // The label child is looked up by the name passed to ui::button above, so the two strings must
    // stay equal.
    c->ACCEPT = accept->node()->findChild("ACCEPT")->getComponent<engine::Label>();
    c->DECLINE = decline->node()->findChild("DECLINE")->getComponent<engine::Label>();
    for (engine::Label* l : {c->ACCEPT, c->DECLINE}) l->setFontSize(style::kFontBody);
    engine::Button* remove = ui::button(root, "removeObj", "", {420, 0, 0}, {64, 64}, [c] { c->onRemoveClick(); });
    ui::iconOn(remove, "icons/remove")->setTint(style::color(style::kDanger));
    c->removeObj = remove->node();

    const auto& texts = GS::Inst->_localData.buddies;
    c->ACCEPT->setText(texts.ACCEPT);
    c->DECLINE->setText(texts.DECLINE);
    return c;
}

void BuddieCell::Init(const buddiesDetail& detail, bool isRequest) {
    buddieDetail = detail;
    rankTxt->setText(std::to_string(detail.index));
    // A recycled row shows the new buddy's initial until the picture comes, never the last one's.
    profileImg->setOwner(detail.userName, avatarColourOf(detail._id));
    profileImg->LoadIMG(detail.pp, false);
    usernameTxt->setText(detail.userName);
    onlineMark->node()->setActive(detail.isOnline == 1);
    // All three are set on every fill, because a reused row may last have been shown for the other
    // kind of entry.
    acceptObj->setActive(isRequest);
    declineObj->setActive(isRequest);
    removeObj->setActive(!isRequest);
}

void BuddieCell::onOptionClick(int status) {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    gs->SocketHandler_OnSocketEmit("handelBuddyReq",
                                   Json{{"accepted", status}, {"s", buddieDetail.s}, {"_id", buddieDetail._id}});
    // Added without waiting for a reply, so RequestCardQueue::Arrive already drops a later request
    // card from this player.
    if (status == 1) gs->buddyIds.insert(buddieDetail._id);
    // Comes last: removeRow refreshes the list, which may refill this very row and overwrite
    // buddieDetail.
    if (BuddiesUI::Inst) BuddiesUI::Inst->removeRow(buddieDetail._id);
}

void BuddieCell::onRemoveClick() {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    gs->SocketHandler_OnSocketEmit("removeBuddy", Json{{"BuId", buddieDetail._id}});
    // With the id gone, a new request card from this player can be shown again.
    gs->buddyIds.erase(buddieDetail._id);
    if (BuddiesUI::Inst) BuddiesUI::Inst->removeRow(buddieDetail._id);
}
