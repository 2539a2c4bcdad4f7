/*
 * Runs a three-tab list of buddies. A tab click records the tab in currentStatus and asks the
 * server for data; InitList then filters the answer by that tab into rows_, and showRows passes
 * the new count to the recycling list. The list's fill callback reads rows_ by index, so rows_ and
 * the item count have to change together. Rows report back through removeRow once they are
 * answered or removed.
 */
#include "social/BuddiesUI.h"

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "social/BuddieCell.h"
#include "social/SocialPopup.h"

BuddiesUI* BuddiesUI::Inst = nullptr;

// The rank counts from one: position 0 in the answer gives index 1.
buddiesDetail buddiesDetail::from(const Json& element, int position) {
    buddiesDetail d;
    d.index = position + 1;
    d._id = GS::checkSTRINGParseAndGetValue(element, "_id", "");
    d.userName = GS::checkSTRINGParseAndGetValue(element, "userName", "");
    d.pp = GS::checkSTRINGParseAndGetValue(element, "pp", "");
    d.s = GS::checkSTRINGParseAndGetValue(element, "s", "");
    d.isOnline = GS::checkINTParseAndGetValue(element, "isOnline", 0);
    return d;
}

namespace {

engine::Label* caption(engine::Button* button, const char* name) {
    return button->node()->findChild(name)->getComponent<engine::Label>();
}

}  // namespace

void BuddiesUI::RegisterEvents(GS& gs) {
    // A sign-in may be another player's: the buddies known so far were the last one's.
    gs.registerHandler("GAME_LOGIN", [](const Json&) { GS::Inst->buddyIds.clear(); });
    gs.registerHandler("buddyNotification", [](const Json& envelope) {
        if (!Inst) return;
        // Without "data" a null Json is passed, which is not an array, so InitList shows an empty
        // list.
        Inst->InitList(envelope.contains("data") ? envelope["data"] : Json());
    });
}

BuddiesUI* BuddiesUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "BuddiesUI", {0, 0, 0}, ui::kCanvasSize);
    auto* b = root->addComponent<BuddiesUI>();
    Inst = b;
    // Only the pointer is captured, so the codes must be string literals, which live for the whole
    // run.
    auto click = [b](const char* code) { return [b, code] { b->onBuddieOptionCLick(code); }; };

    b->_blurBG = root->addComponent<engine::GroupOpacity>();
    // The dim also keeps touches away from the dashboard below.
    ui::backdrop(root, "Dim", "", style::color(style::kDim));
    ui::image(root, "Panel", "ui/panel", {0, -10, 0}, {1040, 660});
    b->BUDDIES = ui::label(root, "BUDDIES", "", {0, 282, 0}, {600, 56}, style::kFontTitle);
    b->BUDDIES->setColor(style::color(style::kTextGold));
    engine::Button* close = ui::button(root, "closeBtn", "", {470, 282, 0}, {84, 84}, click("close"));
    ui::label(close->node(), "closeLbl", "", {0, 0, 0}, {84, 84}, style::kFontHeading);
    ui::iconOn(close, "icons/close");

    // The array order is the tab number used by select in onBuddieOptionCLick: 0 online, 1 all, 2
    // requests.
    b->optionsImgs[0] = ui::button(root, "onlineBtn", "ONLINE", {-320, 205, 0}, {300, 64}, click("online"));
    b->optionsImgs[1] = ui::button(root, "allfriendBtn", "ALLFRIENDS", {0, 205, 0}, {300, 64}, click("allfriend"));
    b->optionsImgs[2] = ui::button(root, "requestBtn", "REQUESTS", {320, 205, 0}, {300, 64}, click("request"));
    b->ONLINE = caption(b->optionsImgs[0], "ONLINE");
    b->ALLFRIENDS = caption(b->optionsImgs[1], "ALLFRIENDS");
    b->REQUESTS = caption(b->optionsImgs[2], "REQUESTS");
    for (engine::Label* l : {b->ONLINE, b->ALLFRIENDS, b->REQUESTS}) l->setFontSize(style::kFontButton);

    b->scrollDataObj = ui::node(root, "scrollDataObj", {0, -70, 0}, {960, 470});
    b->list_ = b->scrollDataObj->addComponent<engine::RecyclingList>();
    // The scroll view is looked up after the list component is added; nothing here adds one
    // explicitly, so keep this order.
    b->buddieParent = b->scrollDataObj->getComponent<engine::ScrollView>()->content();
    b->buddiePrefab = engine::Template<BuddieCell>([](engine::Node* p) { return BuddieCell::Create(p); });
    b->list_->makeItem = [b](engine::Node* content) { return b->buddiePrefab.instantiate(content)->node(); };
    // Reads rows_ and currentStatus at the time of the fill, so the current tab decides which
    // buttons a row carries.
    b->list_->fill = [b](engine::Node* item, int index) {
        item->getComponent<BuddieCell>()->Init(b->rows_[static_cast<std::size_t>(index)], b->currentStatus == "request");
    };
    b->list_->setItemHeight(kRowHeight);

    b->noDataObj = ui::node(root, "noDataObj", {0, -70, 0}, {960, 120});
    b->msgText = ui::label(b->noDataObj, "msgText", "", {0, 0, 0}, {900, 100}, style::kFontHeading);
    b->msgText->setColor(style::color(style::kTextSecondary));

    b->setLabels();
    // Matches the initial currentStatus "online": the disabled button is the chosen tab.
    b->optionsImgs[0]->setInteractable(false);
    b->OpenScreen(true);
    GS::Inst->CustomeEvents("Buddies");
    return b;
}

void BuddiesUI::onDestroy() {
    // The check keeps the pointer of a newer screen if an older one is destroyed after it was
    // made.
    if (Inst == this) Inst = nullptr;
}

void BuddiesUI::setLabels() {
    const auto& texts = GS::Inst->_localData.buddies;
    BUDDIES->setText(texts.BUDDIES);
    ONLINE->setText(texts.ONLINE);
    ALLFRIENDS->setText(texts.ALLFRIENDS);
    REQUESTS->setText(texts.REQUESTS);
    msgText->setText(texts.NoOnlineBuddies);
}

void BuddiesUI::OpenScreen(bool show) {
    if (show) {
        social::fadeIn(_blurBG);
    } else {
        GS::Inst->PlaySFX(0);
        social::closeWithAdvert(node(), _blurBG);
    }
}

void BuddiesUI::InitList(const Json& array) {
    if (PreLoader::Inst) PreLoader::Inst->DisablePreloader();
    const auto& texts = GS::Inst->_localData.buddies;
    scrollDataObj->setActive(true);
    noDataObj->setActive(true);
    rows_.clear();
    // These two tabs keep every entry, while "online" keeps those with isOnline 1. Ranks come from
    // the full answer: flags 1, 0, 1 give two online rows, ranked 1 and 3.
    const bool every = currentStatus == "allfriend" || currentStatus == "request";
    // The message is set even when rows will follow, because removeRow can empty the list later
    // and showRows then reveals it.
    if (currentStatus == "online") msgText->setText(texts.NoOnlineBuddies);
    if (currentStatus == "allfriend") msgText->setText(texts.NoBuddies);
    if (currentStatus == "request") msgText->setText(texts.NoRequests);
    if ((currentStatus == "online" || every) && array.is_array()) {
        for (std::size_t i = 0; i < array.size(); ++i) {
            buddiesDetail d = buddiesDetail::from(array[i], static_cast<int>(i));
            if (every || d.isOnline == 1) rows_.push_back(std::move(d));
        }
    }
    // The buddies the player has, for the request cards (a card from a buddy is stale).
    if (currentStatus != "request")
        for (const buddiesDetail& d : rows_) GS::Inst->buddyIds.insert(d._id);
    showRows();
    // A new list starts at the top; removeRow does not scroll, so the player's place in the list
    // is not reset there.
    list_->scrollTo(0);
}

void BuddiesUI::showRows() {
    noDataObj->setActive(rows_.empty());
    // A tab switch changes which buttons a row carries: every row is filled again.
    list_->setItemCount(static_cast<int>(rows_.size()));
    list_->refresh();
}

// An unknown id leaves the entries as they are. Ranks are stored in the entries and not
// renumbered: removing rank 2 of 1, 2, 3 leaves 1 and 3.
void BuddiesUI::removeRow(const std::string& id) {
    std::erase_if(rows_, [&](const buddiesDetail& d) { return d._id == id; });
    showRows();
}

void BuddiesUI::onBuddieOptionCLick(const std::string& code) {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    // "close" is stored here too; it matches no tab in InitList, so a list that arrives during the
    // closing fade adds no rows.
    currentStatus = code;
    auto select = [this](int tab) {
        for (int i = 0; i < 3; ++i) optionsImgs[static_cast<std::size_t>(i)]->setInteractable(i != tab);
    };
    if (code == "online" || code == "allfriend" || code == "request") {
        // InitList switches the preloader off when the answer arrives.
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
        select(code == "online" ? 0 : code == "allfriend" ? 1 : 2);
        // The online and all tabs send the same request; the online filter is applied locally in
        // InitList.
        gs->SocketHandler_OnSocketEmit(code == "request" ? "buddyNotification" : "buddyList", Json::object());
    } else if (code == "close") {
        OpenScreen(false);
    }
}
