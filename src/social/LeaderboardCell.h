#pragma once
// One row of the leaderboard: rank, picture, name, and the chips (top earners) or the games won
// and lost (win-to-loss ratio).
#include <string>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"

class IMGLoader;

class LeaderboardCell : public engine::Behaviour {
  public:
    // The row templates: with the chip text (top earners) or with the two count texts (ratio).
    static LeaderboardCell* CreateTopEarner(engine::Node* parent);
    static LeaderboardCell* CreateRatio(engine::Node* parent);

    engine::Label* rankTxt = nullptr;
    IMGLoader* profileImg = nullptr;
    engine::Label* usernameTxt = nullptr;
    engine::Label* userchipTxt = nullptr;
    engine::Label* wonGameTxt = nullptr;
    engine::Label* lossGameTxt = nullptr;

    void Init(int rank, const Json& entry);

    // "#1".."#3", then "4", "5", ...
    static std::string rankText(int rank);
    // A count in its shortest decimal form ("4", "2.5"); a count below zero or not finite shows 0.
    static std::string countText(double value);

  private:
    static LeaderboardCell* create(engine::Node* parent, bool ratio);
};
