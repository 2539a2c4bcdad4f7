/*
 * Builds the rating popup, plays its opening and closing, and passes the chosen stars and the
 * typed text to the server. Create assembles the nodes and ends with open, which needs popupObj,
 * the backdrop and the stars in place. A submit only sends: the popup stays up until the answer
 * handler set by RegisterEvents finds it through Inst and calls CloseUI. The close button goes to
 * CloseUI directly.
 */
#include "profile/RateUI.h"

#include "core/Style.h"
#include "core/ToastHelper.h"
#include "core/UiBuild.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/TextField.h"
#include "profile/SettingsArt.h"

RateUI* RateUI::Inst = nullptr;

namespace {

// Feedback longer than this is cut while typing; the server keeps 500 characters.
constexpr int kFeedbackLimit = 500;

// The button must have a child named "Caption" that carries a Label, since neither lookup is
// checked.
engine::Label* captioned(engine::Button* b, const std::string& text) {
    auto* l = b->node()->findChild("Caption")->getComponent<engine::Label>();
    l->setFontSize(style::kFontButton);
    l->setText(text);
    return l;
}

}  // namespace

RateUI* RateUI::Create(engine::Node* parent) {
    registerSettingsArt(engine::Engine::current()->sprites());
    engine::Node* root = ui::node(parent, "RateUI", {0, 0, 0}, ui::kCanvasSize);
    engine::Node* blur = ui::backdrop(root, "_blurBG", "", style::color(style::kDim))->node();
    auto* r = root->addComponent<RateUI>();
    r->_blurBG = blur->addComponent<engine::GroupOpacity>();
    r->popupObj = ui::image(root, "popupObj", "ui/panel", {0, 0, 0}, {760, 520})->node();
    engine::Node* p = r->popupObj;
    const LocalizationData& t = GS::Inst->_localData;

    ui::label(p, "title", GS::Inst->_localData.dashboard.RATE, {0, 205, 0}, {600, 60}, style::kFontTitle);
    ui::iconOn(ui::button(p, "closeBtn", "Caption", {330, 205, 0}, {84, 84}, [r] { r->OnrateUsClick("close"); }),
               "icons/close");
    for (int i = 0; i < kStarCount; ++i) {
        // Centres run from -240 for star 0 to 240 for star 4 in steps of 120. The click passes i +
        // 1, so the leftmost star gives a rating of 1.
        engine::Image* s = ui::image(p, "star" + std::to_string(i), kArtStar,
                                     {-240.f + 120.f * static_cast<float>(i), 100, 0}, {96, 96});
        s->node()->addComponent<engine::Button>()->onClick = [r, i] { r->OnStarClick(i + 1); };
        r->star[static_cast<size_t>(i)] = s;
    }
    engine::Node* field = ui::image(p, "_feedbackField", "ui/textField", {0, -25, 0}, {620, 110})->node();
    r->_feedbackField = field->addComponent<engine::TextField>();
    r->_feedbackField->setHint(t.chat.Entertext);
    r->_feedbackField->setCharacterLimit(kFeedbackLimit);
    // The store page: a star on the button, the same in every language.
    engine::Button* store =
        ui::button(p, "storeBtn", "", {-150, -170, 0}, {240, 70}, [r] { r->OnrateUsClick("store"); });
    // This image lies over the button, so it is taken out of raycasts to let taps reach the
    // button.
    ui::image(store->node(), "storeStar", kArtStar, {0, 0, 0}, {52, 52}, style::color(style::kGold))
        ->setRaycastTarget(false);
    captioned(ui::button(p, "submitBtn", "Caption", {150, -170, 0}, {240, 70}, [r] { r->OnrateUsClick("submit"); }),
              t.Alert.OK);
    r->open();
    return r;
}

void RateUI::RegisterEvents(GS& gs) {
    gs.registerHandler("userReview", [](const Json&) {
        // The popup may already be closed when the answer arrives; the toast shows either way.
        if (RateUI::Inst) RateUI::Inst->CloseUI();
        ToastHelper::ShowToast("Thank you for rate us!", 2);
    });
}

void RateUI::awake() {
    Inst = this;
}

void RateUI::onDestroy() {
    // A newer popup may have put itself in Inst by now, and the older one must not clear it.
    if (Inst == this) Inst = nullptr;
}

void RateUI::open() {
    GS::Inst->CustomeEvents("Feedback");
    popupObj->setLocalScale(engine::Vec3::zero());
    engine::tweens().scale(popupObj, engine::Vec3::one(), kFade).setEase(engine::Ease::OutBack);
    _blurBG->setAlpha(0);
    engine::tweens().alpha(_blurBG->node(), 1, kFade);
    OnStarClick(kStarCount);
}

void RateUI::OnStarClick(int n) {
    rating = n;
    // With n = 3, stars 0 to 2 take _clr[0] and stars 3 and 4 take _clr[1].
    for (int i = 0; i < kStarCount; ++i) star[static_cast<size_t>(i)]->setTint(_clr[i < n ? 0 : 1]);
}

void RateUI::OnrateUsClick(const std::string& code) {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    if (code == "submit") {
        gs->SocketHandler_OnSocketEmit("userReview", Json{{"msg", _feedbackField->text()}, {"rating", rating}});
    } else if (code == "close") {
        CloseUI();
    } else if (code == "store") {
        engine::phone().openUrl(gs->getShareRateUrl());
    }
}

void RateUI::CloseUI() {
    // closing_ is never reset, so a close tap followed by the server's answer starts the tweens
    // and schedules the destroy only once.
    if (closing_) return;
    closing_ = true;
    engine::tweens().scale(popupObj, engine::Vec3::zero(), kFade).setEase(engine::Ease::InBack);
    engine::tweens().alpha(_blurBG->node(), 0, kFade);
    invoke("DestroyRate", kFade, [this] { node()->destroy(); });
}
