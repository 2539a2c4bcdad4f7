/*
 * Shows one of two ranked lists on a recycling list, with the player's own row below. Create
 * builds the screen and the row templates, then Init loads an answer into entries_, which both the
 * visible rows and showOwnRank read. A tap on a tab only sends a request; the list changes when
 * Init is called with the new data.
 */
#include "social/LeaderboardUI.h"

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "social/LeaderboardCell.h"
#include "social/SocialPopup.h"

LeaderboardUI* LeaderboardUI::Inst = nullptr;

namespace {

// Each string serves as the button code, the socket event to send and the value kept in
// currentType, so a change here alters the request too.
constexpr const char* kTopEarners = "leaderBoard";
constexpr const char* kWinRatio = "leaderBoardWinRatio";

}  // namespace

LeaderboardUI* LeaderboardUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "LeaderboardUI", {0, 0, 0}, ui::kCanvasSize);
    auto* l = root->addComponent<LeaderboardUI>();
    Inst = l;
    // The handler stores the bare character pointer, so only strings that live for the whole
    // program, such as literals, may be passed as the code.
    auto click = [l](const char* code) { return [l, code] { l->OnUIBtnClick(code); }; };

    l->_blurBG = root->addComponent<engine::GroupOpacity>();
    ui::backdrop(root, "Dim", "", style::color(style::kDim));
    ui::image(root, "Panel", "ui/panel", {0, -10, 0}, {1000, 680});
    l->LEADERBOARD = ui::label(root, "LEADERBOARD", "", {0, 292, 0}, {600, 56}, style::kFontTitle);
    l->LEADERBOARD->setColor(style::color(style::kTextGold));
    engine::Button* close = ui::button(root, "closeBtn", "", {450, 292, 0}, {84, 84}, click("close"));
    ui::label(close->node(), "closeLbl", "", {0, 0, 0}, {84, 84}, style::kFontHeading);
    ui::iconOn(close, "icons/close");

    l->optionsImgs[0] = ui::button(root, "topEarnersBtn", "TOPEARNERS", {-210, 222, 0}, {400, 64}, click(kTopEarners));
    l->optionsImgs[1] = ui::button(root, "winRatioBtn", "WINTOLOSSRATIO", {210, 222, 0}, {400, 64}, click(kWinRatio));
    l->TOPEARNERS = l->optionsImgs[0]->node()->findChild("TOPEARNERS")->getComponent<engine::Label>();
    l->WINTOLOSSRATIO = l->optionsImgs[1]->node()->findChild("WINTOLOSSRATIO")->getComponent<engine::Label>();
    for (engine::Label* t : {l->TOPEARNERS, l->WINTOLOSSRATIO}) t->setFontSize(style::kFontButton);

    engine::Node* area = ui::node(root, "leaderboardList", {0, -30, 0}, {920, 440});
    l->list_ = area->addComponent<engine::RecyclingList>();
    l->list_->setItemHeight(kRowHeight);
    // The ScrollView is not added here but comes with the RecyclingList, which therefore has to be
    // added first.
    l->leaderboardParent = area->getComponent<engine::ScrollView>()->content();
    l->leaderboardPrefab =
        engine::Template<LeaderboardCell>([](engine::Node* p) { return LeaderboardCell::CreateTopEarner(p); });
    l->leaderboardPrefab1 =
        engine::Template<LeaderboardCell>([](engine::Node* p) { return LeaderboardCell::CreateRatio(p); });
    // Runs whenever a row comes into view and reads entries_ at that moment, so the item count
    // must never exceed its size. Index 0 becomes rank 1.
    l->list_->fill = [l](engine::Node* item, int index) {
        item->getComponent<LeaderboardCell>()->Init(index + 1, l->entries_[static_cast<std::size_t>(index)]);
    };
    l->error = ui::label(root, "error", "", {0, -30, 0}, {900, 100}, style::kFontHeading);
    l->error->setColor(style::color(style::kTextSecondary));
    l->error->node()->setActive(false);

    // The player's own place, under the list.
    engine::Node* own = ui::node(root, "ownRankObj", {0, -300, 0}, {920, kRowHeight});
    // This row has the chips layout on both tabs, so the ratio tab shows the player's chips here
    // as well.
    l->ownRank = LeaderboardCell::CreateTopEarner(own);
    l->ownRank->node()->setName("ownRank");

    const LocalizationData& texts = GS::Inst->_localData;
    l->LEADERBOARD->setText(texts.dashboard.LEADERBOARD);
    l->TOPEARNERS->setText(texts.leaderboard.TOPEARNERS);
    l->WINTOLOSSRATIO->setText(texts.leaderboard.WINTOLOSSRATIO);
    l->error->setText(texts.leaderboard.NoRecords);
    social::fadeIn(l->_blurBG);
    return l;
}

// Leaves Inst alone if another screen has taken it over in the meantime.
void LeaderboardUI::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

// Takes over a list and redraws everything. currentType changes here and not on the tap, so until
// an answer is loaded the old tab still counts as the open one. Any type other than the top
// earners' gets the ratio rows.
void LeaderboardUI::Init(const std::string& type, const Json& array) {
    GS::Inst->CustomeEvents("Leaderboard");
    currentType = type;
    const bool topEarners = type == kTopEarners;
    // The button of the open tab is disabled and the other one enabled.
    optionsImgs[0]->setInteractable(!topEarners);
    optionsImgs[1]->setInteractable(topEarners);
    entries_ = array.is_array() ? array : Json::array();
    const engine::Template<LeaderboardCell>& prefab = topEarners ? leaderboardPrefab : leaderboardPrefab1;
    // The lambda outlives this call, but prefab refers to a member template and not to a local
    // copy, so it stays valid as long as the screen does.
    list_->makeItem = [&prefab](engine::Node* content) { return prefab.instantiate(content)->node(); };
    // Existing rows may have the other layout, whose labels for these fields are null, so they are
    // dropped and built again through the new makeItem. entries_ is already replaced at this
    // point, so fill sees matching data.
    list_->clearItems();
    list_->setItemCount(static_cast<int>(entries_.size()));
    list_->scrollTo(0);
    list_->refresh();
    error->node()->setActive(entries_.empty());
    showOwnRank();
}

void LeaderboardUI::showOwnRank() {
    const PlayerDetail& me = GS::Inst->_myDetail;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // The check for an empty own id matters: an entry without "_id" reads as "" and would
        // otherwise pass for the player. The rank is the position plus one, so a match at index 4
        // shows as 5.
        if (GS::checkSTRINGParseAndGetValue(entries_[i], "_id", "") == me._id && !me._id.empty()) {
            ownRank->Init(static_cast<int>(i) + 1, entries_[i]);
            return;
        }
    }
    // Not among the ranked players: no rank, the player's own name, picture and chips.
    ownRank->Init(0, Json{{"userName", me.username}, {"pp", me.profilePicUrl}, {"chips", me.chips}});
}

void LeaderboardUI::OnUIBtnClick(const std::string& code) {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    // Asking again for the list already shown would only reload it, so the tap ends here.
    if (code == currentType) return;
    if (code == kTopEarners || code == kWinRatio) {
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
        gs->SocketHandler_OnSocketEmit(code, Json::object());
    } else if (code == "close") {
        gs->PlaySFX(0);
        social::closeWithAdvert(node(), _blurBG);
    }
}
