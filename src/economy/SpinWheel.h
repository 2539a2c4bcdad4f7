#pragma once
// The prize wheel of the bonus screen. The server chooses the segment; the wheel spins 20 to 24
// whole turns plus the way to that segment and comes to rest exactly on it.
//
// Decision: the spin's last frame sets the end angle (the curve at 1), so the wheel never stops a
// fraction short of the segment when the frame step does not land on the spin's end.
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Ease.h"

class SpinWheel : public engine::Behaviour {
  public:
    static SpinWheel* Inst;

    // Builds the wheel (segments, labels, pointer, spin button) under the parent.
    static SpinWheel* Create(engine::Node* parent);

    std::vector<int64_t> prize;
    std::vector<int64_t> masterPrize;
    std::vector<engine::Label*> prizes_Text;
    engine::Button* spinBTN = nullptr;
    engine::Label* spinCenterTxt = nullptr;
    engine::Node* wheel = nullptr;  // the part that turns
    engine::Ease animationCurve = engine::Ease::OutQuart;
    float speed = 20;
    float anglePerItem = 0;
    int randomTime = 0;

    // Fills the labels from the configuration's lists: the daily list for a daily bonus, else the timer list.
    void SetPrizes(const std::vector<int64_t>& daily, const std::vector<int64_t>& timer, bool isDaily);
    void OnSpinBtnClick();
    // The angle the spin ends on, for a draw r and the server's segment k.
    float TotalTurn(int r, int k) const;
    bool isSpinning() const { return spinning_; }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    engine::Routine spin(float total, float duration);
    void pulseCenter();
    bool spinning_ = false;
};
