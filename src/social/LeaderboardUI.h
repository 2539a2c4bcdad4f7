#pragma once
// The leaderboard: two ranked lists the server sends, top earners ("leaderBoard") and win-to-loss
// ratio ("leaderBoardWinRatio"), with the player's own rank under the list. Made by the dashboard
// on the first answer, reused by tab switches, destroyed on close.
//
// Decision: the rows sit on a recycling list, so a list of ten thousand entries builds only the
// rows in view; the entries stay as the server sent them and each row reads its own on show.
#include <array>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"

class LeaderboardCell;

class LeaderboardUI : public engine::Behaviour {
  public:
    static LeaderboardUI* Inst;

    static LeaderboardUI* Create(engine::Node* parent);

    static constexpr float kRowHeight = 88;

    std::array<engine::Button*, 2> optionsImgs{};
    engine::Node* leaderboardParent = nullptr;  // the list area's scrolled content
    engine::Template<LeaderboardCell> leaderboardPrefab;
    engine::Template<LeaderboardCell> leaderboardPrefab1;
    engine::GroupOpacity* _blurBG = nullptr;
    engine::Label* error = nullptr;
    std::string currentType;
    engine::Label* LEADERBOARD = nullptr;
    engine::Label* TOPEARNERS = nullptr;
    engine::Label* WINTOLOSSRATIO = nullptr;
    // The player's own rank, under the list.
    LeaderboardCell* ownRank = nullptr;

    void Init(const std::string& type, const Json& array);
    void OnUIBtnClick(const std::string& code);

    engine::RecyclingList* list() const { return list_; }
    std::size_t entryCount() const { return entries_.is_array() ? entries_.size() : 0; }

  protected:
    void onDestroy() override;

  private:
    void showOwnRank();
    engine::RecyclingList* list_ = nullptr;
    Json entries_ = Json::array();
};
