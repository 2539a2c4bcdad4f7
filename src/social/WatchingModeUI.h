#pragma once
// Watching mode at a table: a player at the table without a seat is a spectator. He sees the
// table (no hand, no turn), a notice that he is watching, and a button that asks the seated
// players to let him play ("playingReqForWatchUser"; they answer on their request cards).
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Label;
}

class WatchingModeUI : public engine::Behaviour {
  public:
    static WatchingModeUI* Inst;

    engine::Node* panel = nullptr;
    engine::Label* watchingTxt = nullptr;
    engine::Label* askToPlayLbl = nullptr;

    // Builds the notice and its button on the table screen; shown while the player only watches.
    static WatchingModeUI* Create(engine::Node* tableScreen);

    void OnUIBtnClick(const std::string& code);
    // The table is shown and none of its seats is the player's.
    static bool isSpectator();

  protected:
    void awake() override;
    void onDestroy() override;
    void update(double) override;
    bool wantsUpdate() const override { return true; }

  private:
    void OnLanguage();
    int languageSlot_ = -1;
    int handlerId_ = -1;
};
