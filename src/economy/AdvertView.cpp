/*
 * Shows an advert over the whole canvas and reports back through the callbacks it was given.
 * ShowPicture and ShowVideo share the same base layout; only the video has a player, which update
 * steps and refresh copies to the picture and the countdown. OnCloseClick ends either kind.
 */
#include "economy/AdvertView.h"

#include <cmath>

#include "core/Style.h"
#include "core/UiBuild.h"
#include "economy/EconomyText.h"
#include "economy/EconomyTexts.h"
#include "lobby/LobbyLook.h"

AdvertView* AdvertView::build(engine::Node* parent, const char* name) {
    engine::Node* root = ui::node(parent, name, {0, 0, 0}, ui::kCanvasSize);
    ui::backdrop(root, "backdrop", "", engine::Color{0, 0, 0, 1});
    auto* v = root->addComponent<AdvertView>();
    v->picture = ui::image(root, "creative", "", {0, 0, 0}, {1120, 630});
    v->picture->setRaycastTarget(false);
    ui::toEdge(ui::label(root, "adMark", economy::texts().advert, {-565, 325, 0}, {130, 60}, style::kFontCaption)->node(),
               -1, 1);
    v->closeBtn = ui::button(root, "adCloseBtn", "Caption", {582, 314, 0}, {84, 84}, [v] { v->OnCloseClick(); });
    ui::toEdge(v->closeBtn->node(), 1, 1);
    ui::iconOn(v->closeBtn, "icons/close");
    return v;
}

AdvertView* AdvertView::ShowPicture(engine::Node* parent, engine::SpriteRef picture, std::function<void()> closed) {
    AdvertView* v = build(parent, "InterstitialAd");
    v->picture->setSprite(std::move(picture));
    v->closed_ = std::move(closed);
    return v;
}

AdvertView* AdvertView::ShowVideo(engine::Node* parent, std::unique_ptr<AdVideoPlayer> player,
                                  std::function<void()> ended, std::function<void()> closed) {
    AdvertView* v = build(parent, "RewardedAd");
    v->countdown = ui::label(v->node(), "countdown", "", {0, -320, 0}, {600, 44}, style::kFontBody);
    v->player_ = std::move(player);
    // Set before play(), so the end of the video cannot pass unnoticed.
    v->player_->onFinished = [v, ended = std::move(ended)] {
        v->countdown->setText(economy::texts().rewardEarned);
        if (ended) ended();
    };
    v->closed_ = std::move(closed);
    v->player_->play();
    v->refresh();
    return v;
}

void AdvertView::update(double) {
    // A picture advert has no player and nothing to advance.
    if (!player_) return;
    // The advert runs on real time: a paused game does not stretch the video.
    player_->step(engine::engineClock().realDelta());
    refresh();
}

void AdvertView::refresh() {
    // While the player has no frame to give, the picture already shown stays.
    if (engine::SpriteRef f = player_->frame()) picture->setSprite(f);
    const double left = player_->duration() - player_->position();
    // Rounded up, so 2.4 seconds left reads 3; the tiny subtraction keeps 3.0000000001 from
    // reading 4. At zero the label is left alone, which preserves the reward notice set by
    // onFinished.
    if (left > 0) countdown->setText(
        economy::concat({economy::texts().rewardIn, std::to_string(static_cast<int>(std::ceil(left - 1e-9)))}));
}

void AdvertView::OnCloseClick() {
    if (isClosed_) return;
    isClosed_ = true;
    if (player_) player_->stop();
    // Moved to a local first, so the final call needs nothing from the view after its node is
    // destroyed.
    auto closed = std::move(closed_);
    node()->destroy();
    if (closed) closed();
}
