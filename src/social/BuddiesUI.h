#pragma once
// The buddies screen: three tabs (buddies online, all buddies, requests waiting for an answer),
// made by the dashboard on the first "buddyList" answer and destroyed on close.
//
// Decisions:
// - The rows are the entries of the last list; a recycling list draws only the rows in view, so
//   a list of thousands scrolls as fast as a short one. "Destroying a row" removes its entry.
// - Every buddy row of the other two tabs carries a remove button ("removeBuddy"), answered on
//   both sides by the server.
#include <array>
#include <string>
#include <vector>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"

// One entry of a buddy list, built from a list element and its position in the list.
struct buddiesDetail {
    int index = 0;
    std::string _id;
    std::string userName;
    std::string pp;
    std::string s;
    int isOnline = 0;

    static buddiesDetail from(const Json& element, int position);
};

class BuddieCell;

class BuddiesUI : public engine::Behaviour {
  public:
    static BuddiesUI* Inst;

    // The template: builds the screen under the parent (the dashboard) and fades it in.
    static BuddiesUI* Create(engine::Node* parent);
    // "buddyNotification" refills the open screen and is ignored while none is open; a sign-in
    // forgets the buddies known so far. Registered once for the run.
    static void RegisterEvents(GS& gs);

    static constexpr float kRowHeight = 96;

    engine::Template<BuddieCell> buddiePrefab;
    engine::Node* buddieParent = nullptr;  // the list area's scrolled content
    engine::Node* scrollDataObj = nullptr;
    engine::Node* noDataObj = nullptr;
    std::array<engine::Button*, 3> optionsImgs{};
    engine::GroupOpacity* _blurBG = nullptr;
    engine::Label* msgText = nullptr;
    engine::Label* BUDDIES = nullptr;
    engine::Label* ONLINE = nullptr;
    engine::Label* ALLFRIENDS = nullptr;
    engine::Label* REQUESTS = nullptr;
    std::string currentStatus = "online";

    void InitList(const Json& array);
    void onBuddieOptionCLick(const std::string& code);
    void OpenScreen(bool show);

    // The entries that have a row, in order.
    const std::vector<buddiesDetail>& rows() const { return rows_; }
    engine::RecyclingList* list() const { return list_; }
    // A row answered or removed: its entry goes, the rows below move up.
    void removeRow(const std::string& id);

  protected:
    void onDestroy() override;

  private:
    void setLabels();
    void showRows();
    engine::RecyclingList* list_ = nullptr;
    std::vector<buddiesDetail> rows_;
};
