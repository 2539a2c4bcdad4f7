/*
 * Builds the prize wheel and turns it to the segment given by GS's bonus_index. SetPrizes has to
 * come before a press, because the press checks that index against the prize list. A valid index
 * goes through TotalTurn into the spin routine; any other skips the turn. Both ways end by calling
 * Collect on the bonus screen, if it is still there.
 */
#include "economy/SpinWheel.h"

#include <random>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "economy/EconomyTexts.h"
#include "economy/DailyBonusUI.h"
#include "economy/EconomyArt.h"

SpinWheel* SpinWheel::Inst = nullptr;

namespace {
constexpr float kLabelRadius = 165;
}

SpinWheel* SpinWheel::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "SpinWheel", {0, -40, 0}, {480, 480});
    auto* w = root->addComponent<SpinWheel>();
    w->wheel = ui::image(root, "wheel", "economy/wheel", {0, 0, 0}, {480, 480})->node();
    w->anglePerItem = static_cast<float>(360 / economy::kWheelSegments);
    for (int i = 0; i < economy::kWheelSegments; ++i) {
        // Segment i sits where a turn of A * (n - i) degrees brings it under the pointer.
        const float deg = 90.0f + w->anglePerItem * static_cast<float>(i);
        const float rad = deg * 3.14159265f / 180.0f;
        engine::Label* l = ui::label(w->wheel, "prize" + std::to_string(i), "",
                                     {kLabelRadius * std::cos(rad), kLabelRadius * std::sin(rad), 0}, {130, 40},
                                     style::kFontButton);
        l->node()->setLocalEulerAngles({0, 0, deg - 90.0f});
        w->prizes_Text.push_back(l);
    }
    ui::image(root, "pointer", "economy/pointer", {0, 250, 0}, {48, 56})
        ->node()
        ->setLocalEulerAngles({0, 0, 180});
    // The button hangs on the root, not on the wheel, so it stays upright while the wheel turns.
    w->spinBTN = ui::button(root, "spinBTN", "", {0, 0, 0}, {120, 120}, [w] { w->OnSpinBtnClick(); });
    w->spinCenterTxt = ui::label(w->spinBTN->node(), "spinCenterTxt", economy::texts().spin, {0, 0, 0}, {110, 50}, style::kFontButton);
    w->pulseCenter();
    return w;
}

void SpinWheel::awake() {
    Inst = this;
}

void SpinWheel::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

// Grows and shrinks the caption in 1.2 seconds, then starts itself again from the last callback.
// It has no end of its own; OnSpinBtnClick stops it by killing the tweens.
void SpinWheel::pulseCenter() {
    engine::Node* n = spinCenterTxt->node();
    engine::tweens().scale(n, {1.15f, 1.15f, 1}, 0.6).onComplete([this, n] {
        engine::tweens().scale(n, {1, 1, 1}, 0.6).onComplete([this] { pulseCenter(); });
    });
}

void SpinWheel::SetPrizes(const std::vector<int64_t>& daily, const std::vector<int64_t>& timer, bool isDaily) {
    prize = daily;
    masterPrize = timer;
    const std::vector<int64_t>& shown = isDaily ? prize : masterPrize;
    // Labels beyond the end of the list are blanked, so a shorter list leaves no amounts from an
    // earlier call.
    for (size_t i = 0; i < prizes_Text.size(); ++i)
        prizes_Text[i]->setText(i < shown.size() ? GS::FormatNumber(static_cast<double>(shown[i])) : "");
}

// With 8 prizes at 45 degrees, k = 3 and r = 20 give 45 * 5 + 7200 = 7425, which is 225 past whole
// turns. Label 3 sits at 90 + 135 = 225, and 225 more brings it to 450, the top. The sum relies on
// the prize list being as long as the wheel has segments.
float SpinWheel::TotalTurn(int r, int k) const {
    const float n = static_cast<float>(prize.size());
    return anglePerItem * (n - static_cast<float>(k)) + 360.0f * static_cast<float>(r);
}

void SpinWheel::OnSpinBtnClick() {
    GS* gs = GS::Inst;
    engine::killTweens(spinCenterTxt->node());
    // The pulse may have been killed half way, which would leave the caption enlarged.
    spinCenterTxt->node()->setLocalScale({1, 1, 1});
    gs->PlaySFX(0);
    spinBTN->setInteractable(false);
    static std::mt19937 rng{std::random_device{}()};
    randomTime = std::uniform_int_distribution<int>(20, 24)(rng);
    const int k = gs->bonus_index;
    DailyBonusUI* screen = DailyBonusUI::Inst;
    if (k < 0 || static_cast<size_t>(k) >= prize.size() || k >= economy::kWheelSegments) {
        // The amount is still the server's; only the wheel cannot show where it came from.
        engine::log().warn("[SpinWheel] bonus_index " + std::to_string(k) + " is outside the prize list of " +
                           std::to_string(prize.size()) + "; no spin");
        invoke("SpinDone", 0.5, [gs, screen] {
            gs->PlaySFX(2);
            // The screen can close or be replaced during the delay. The old pointer is only
            // compared until it proves to be the current one, and the second test covers null on
            // both sides.
            if (DailyBonusUI::Inst == screen && screen) screen->Collect();
        });
        return;
    }
    // The spin's clock runs at speed, 20 by default, so 20 turns last 100 / 20 = 5 seconds and 24
    // turns last 6.
    startRoutine(spin(TotalTurn(randomTime, k), 5.0f * static_cast<float>(randomTime)));
}

engine::Routine SpinWheel::spin(float total, float duration) {
    spinning_ = true;
    const float start = wheel->localEulerAngles().z;
    float tau = 0;
    while (tau < duration) {
        wheel->setLocalEulerAngles({0, 0, start + engine::ease(animationCurve, tau / duration) * (start + total)});
        co_await engine::nextFrame();
        tau += static_cast<float>(engine::engineClock().gameDelta()) * speed;
    }
    wheel->setLocalEulerAngles({0, 0, start + engine::ease(animationCurve, 1.0f) * (start + total)});
    // isSpinning() turns false here, before the half-second pause, so the prize is still to be
    // collected at that moment.
    spinning_ = false;
    co_await engine::waitGame(0.5);
    GS::Inst->PlaySFX(2);
    if (DailyBonusUI::Inst) DailyBonusUI::Inst->Collect();
}
