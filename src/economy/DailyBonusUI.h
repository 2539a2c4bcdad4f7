#pragma once
// The bonus screen: the prize wheel for the daily bonus of the login answer and for the timer
// ("lucky") bonus of "CollectTimerBonus". Made as a child of the dashboard, destroyed when done.
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"

class SpinWheel;

class DailyBonusUI : public engine::Behaviour {
  public:
    static DailyBonusUI* Inst;
    static constexpr int kDaysInSeries = 7;

    // The template: builds the screen under the parent (the dashboard) and opens it.
    static DailyBonusUI* Create(engine::Node* parent);
    // Reads the bonus object ("total_chips", "bonus_index", "day_bonus", "day") into GS.
    static void ReadBonus(const Json& bonus);

    engine::GroupOpacity* BgBlur = nullptr;
    SpinWheel* Spinner = nullptr;
    engine::Label* DailyTitle = nullptr;
    engine::Label* luckyTitle = nullptr;
    std::vector<engine::Node*> dayCheckObj;
    engine::ParticleEmitter* systemBlast = nullptr;
    engine::SoundSource* blastSound = nullptr;

    // "skip" or "collect".
    void OnDailyOptionsClick(const std::string& code);
    // Credits a daily bonus to the shown balance, bursts the coins and closes 2 seconds later.
    void Collect();

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void open();
    void close();
    bool collected_ = false;
};
