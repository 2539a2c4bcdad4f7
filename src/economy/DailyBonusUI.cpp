/*
 * Presents a bonus on the prize wheel and closes itself once it is collected or skipped. GS
 * carries the shared state: the amounts come from ReadBonus, and isDailyBonus and isTimerBonus
 * select the title and the way Collect credits. These must be set before Create, because it ends
 * by calling open, which reads them. Both ways out go through close, which may offer an
 * interstitial.
 */
#include "economy/DailyBonusUI.h"

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "economy/EconomyTexts.h"
#include "economy/AdmobManagar.h"
#include "economy/SpinWheel.h"
#include "lobby/LobbyLook.h"

DailyBonusUI* DailyBonusUI::Inst = nullptr;

DailyBonusUI* DailyBonusUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "DailyBonusUI", {0, 0, 0}, ui::kCanvasSize);
    auto* d = root->addComponent<DailyBonusUI>();
    engine::Node* blur = ui::backdrop(root, "BgBlur", "", lobby::kDimColor)->node();
    d->BgBlur = blur->addComponent<engine::GroupOpacity>();
    const auto& lang = GS::Inst->_localData;
    d->DailyTitle = ui::label(root, "DailyTitle", economy::texts().dailyTitle, {0, 600, 0}, {700, 70}, 48);
    d->luckyTitle = ui::label(root, "luckyTitle", economy::texts().luckyTitle, {0, 600, 0}, {700, 70}, 48);
    for (auto* title : {d->DailyTitle, d->luckyTitle}) title->setColor(style::color(style::kTextGold));
    d->Spinner = SpinWheel::Create(root);
    engine::Node* days = ui::node(root, "days", {-470, 0, 0}, {120, 480});
    // The rows are 60 units apart: day 1 sits at 180, day 4 at 0 and day 7 at -180.
    for (int i = 0; i < kDaysInSeries; ++i) {
        const float y = 180.0f - 60.0f * static_cast<float>(i);
        ui::label(days, "day" + std::to_string(i + 1), std::to_string(i + 1), {-20, y, 0}, {60, 44}, style::kFontBody);
        d->dayCheckObj.push_back(
            ui::image(days, "dayCheck" + std::to_string(i), "economy/coin-0", {30, y, 0}, {36, 36})->node());
    }
    engine::Button* skip = ui::button(root, "closeBtn", "Caption", {520, -300, 0}, {200, 70},
                                      [d] { d->OnDailyOptionsClick("skip"); });
    lobby::captioned(skip, lang.Alert.Cancel, style::kFontButton);
    engine::Node* blast = ui::node(root, "systemBlast", {0, 0, 0}, {10, 10});
    d->systemBlast = blast->addComponent<engine::ParticleEmitter>();
    d->systemBlast->startColor = engine::Color{1, 0.84f, 0, 1};
    d->systemBlast->speed = 420;
    d->blastSound = blast->addComponent<engine::SoundSource>();
    d->blastSound->setClip({"sfx/boot"});
    // Comes last because open uses the widgets built above.
    d->open();
    return d;
}

void DailyBonusUI::ReadBonus(const Json& bonus) {
    GS* gs = GS::Inst;
    gs->total_chips = GS::checkDOUBLEParseAndGetValue(bonus, "total_chips", 0);
    gs->bonus_index = GS::checkINTParseAndGetValue(bonus, "bonus_index", 0);
    gs->DAY_BONUS = GS::checkDOUBLEParseAndGetValue(bonus, "day_bonus", 0);
    gs->DAY = GS::checkDOUBLEParseAndGetValue(bonus, "day", 0);
}

void DailyBonusUI::awake() {
    Inst = this;
}

void DailyBonusUI::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void DailyBonusUI::open() {
    GS* gs = GS::Inst;
    // Ticks the days before the current one: with DAY at 3, 2 > i holds for i = 0 and 1, so days 1
    // and 2 are ticked. A DAY of 1 or less ticks none.
    for (size_t i = 0; i < dayCheckObj.size(); ++i) dayCheckObj[i]->setActive(gs->DAY - 1 > static_cast<double>(i));
    // The daily wheel and the timer ("lucky") wheel are told apart in the reports.
    gs->CustomeEvents(gs->isTimerBonus ? "PurchaseDailyBonus" : "DailyBonus");
    // A default Config stands in until one has been received, so the wheel can still be filled.
    const Config config = gs->_config.value_or(Config());
    Spinner->SetPrizes(config.prize, config.TIMER_BONUS, gs->isDailyBonus);
    node()->setLocalScale({1, 1, 1});
    // The wheel starts at no size and the titles high up; these are the starting points for the
    // tweens below.
    Spinner->node()->setLocalScale({0, 0, 1});
    DailyTitle->node()->setLocalPosition({0, 600, 0});
    luckyTitle->node()->setLocalPosition({0, 600, 0});
    DailyTitle->node()->setActive(gs->isDailyBonus);
    luckyTitle->node()->setActive(gs->isTimerBonus);
    engine::Label* title = gs->isTimerBonus ? luckyTitle : DailyTitle;
    engine::tweens().moveLocal(title->node(), {0, 330, 0}, 1).setDelay(0.5).setEase(engine::Ease::OutBack);
    BgBlur->setAlpha(0);
    engine::tweens().alpha(BgBlur->node(), 1, 0.5);
    engine::tweens().scale(Spinner->node(), {1, 1, 1}, 1).setDelay(0.5).setEase(engine::Ease::OutBack);
}

void DailyBonusUI::OnDailyOptionsClick(const std::string& code) {
    if (code == "collect") {
        Collect();
    } else if (code == "skip") {
        // Skipping changes neither the balance nor the bonus flags.
        GS::Inst->PlaySFX(0);
        close();
    }
}

void DailyBonusUI::Collect() {
    // The screen stays up for two seconds after collecting, so a second call in that time must not
    // credit again.
    if (collected_) return;
    collected_ = true;
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    // Only a bonus that is not from the timer is added to the balance here. The test must come
    // before the flags are cleared below.
    if (!gs->isTimerBonus) gs->_myDetail.chips += gs->total_chips;
    gs->isDailyBonus = false;
    gs->isTimerBonus = false;
    // Called after the balance and the flags have changed, so the hook sees the new state.
    gs->hooks.DashboardDataUI();
    systemBlast->emit(120);
    blastSound->play();
    gs->ShowToastMsg(GS::PlainNumber(gs->total_chips) + " added to your account.", 3);
    // Closing destroys the node that carries the coin burst and its sound, so the delay gives them
    // time to play.
    invoke("CloseBonus", 2, [this] { close(); });
}

void DailyBonusUI::close() {
    // The chance of an advert is 30 in 100.
    AdmobManagar::OfferInterstitial(30);
    node()->destroy();
}
