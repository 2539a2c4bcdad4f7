/*
 * Shows the popup that offers a rewarded video and leads the player to it. Create builds the
 * dimmed backdrop, panel and buttons and starts the opening tweens; both buttons end in
 * OnBtnClick, which either starts the video or just closes. close plays the opening backwards and
 * destroys the node when the last tween is done, with closing_ blocking further clicks until then.
 */
#include "economy/FreeChips.h"

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "economy/AdmobManagar.h"
#include "lobby/LobbyLook.h"

FreeChips* FreeChips::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "FreeChips", {0, 0, 0}, ui::kCanvasSize);
    auto* f = root->addComponent<FreeChips>();
    engine::Node* dim = ui::backdrop(root, "backdrop", "", lobby::kDimColor)->node();
    // The opacity group sits on the dim node alone, so the fades touch the backdrop while the
    // panel and the button are scaled and moved.
    f->backdrop = dim->addComponent<engine::GroupOpacity>();
    f->panel = lobby::panel(root, "panel", {0, 0, 0}, {640, 380})->node();
    const auto& lang = GS::Inst->_localData;
    engine::Label* msg = ui::label(f->panel, "msg", lang.Alert.Watchvideoandgetfreechips, {0, 60, 0}, {580, 140},
                                   style::kFontButton);
    msg->setWrap(true);
    engine::Button* watch = ui::button(f->panel, "freechipBtn", "Caption", {0, -100, 0}, {260, 76},
                                       [f] { f->OnBtnClick("freechip"); });
    lobby::captioned(watch, lang.Alert.Watch, style::kFontButton);
    engine::Button* close =
        ui::button(root, "closeBtn", "Caption", {0, 350, 0}, {200, 70}, [f] { f->OnBtnClick("close"); });
    lobby::captioned(close, lang.Alert.Cancel, style::kFontButton);
    f->closeBtn = close->node();
    f->particles = root->addComponent<engine::ParticleEmitter>();
    f->particles->ratePerSecond = 6;
    f->particles->startColor = engine::Color{1, 0.84f, 0, 1};
    f->particles->play();

    GS::Inst->CustomeEvents("FreeChips");
    // The starting state is set before the tweens: panel at zero size, backdrop clear, close
    // button at 350, from where it slides down to 200.
    f->panel->setLocalScale({0, 0, 1});
    engine::tweens().moveLocal(f->closeBtn, {0, 200, 0}, 0.4).setEase(engine::Ease::OutBack);
    f->backdrop->setAlpha(0);
    engine::tweens().alpha(dim, 1, 0.5).setEase(engine::Ease::OutExpo);
    engine::tweens().scale(f->panel, {1, 1, 1}, 0.5).setEase(engine::Ease::OutBack);
    return f;
}

void FreeChips::OnBtnClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (closing_) return;
    if (code == "freechip") {
        AdmobManagar* ads = AdmobManagar::Inst;
        // Without a video ready the popup stays open, so the player can try again or cancel.
        if (!ads || !ads->isRewardAvailable()) {
            GS::Inst->ShowToastMsg(AdmobManagar::kNoVideoToast, 3);
            return;
        }
        ads->ShowRewardBasedVideo();
        close();
    } else if (code == "close") {
        close();
    }
}

void FreeChips::close() {
    closing_ = true;
    particles->stop();
    particles->clear();
    engine::tweens().scale(panel, {0, 0, 1}, 0.4).setEase(engine::Ease::InBack);
    engine::tweens().moveLocal(closeBtn, {0, 350, 0}, 0.4).setEase(engine::Ease::InBack);
    // Ends after 0.2 + 0.5 = 0.7 seconds, later than the two 0.4 second tweens, so the node is
    // destroyed only when they have finished.
    engine::tweens()
        .alpha(backdrop->node(), 0, 0.5)
        .setDelay(0.2)
        .setEase(engine::Ease::OutExpo)
        .onComplete([this] { node()->destroy(); });
}
