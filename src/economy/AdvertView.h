#pragma once
// The full-screen advert views of the desktop network: an interstitial picture with its close
// button, and a rewarded video with its countdown and close button. Made above the screens,
// destroyed when closed.
#include <functional>
#include <memory>

#include "economy/AdVideoPlayer.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

class AdvertView : public engine::Behaviour {
  public:
    static AdvertView* ShowPicture(engine::Node* parent, engine::SpriteRef picture, std::function<void()> closed);
    // The player was opened; ended runs once when the video has played to its end.
    static AdvertView* ShowVideo(engine::Node* parent, std::unique_ptr<AdVideoPlayer> player,
                                 std::function<void()> ended, std::function<void()> closed);

    engine::Image* picture = nullptr;
    engine::Label* countdown = nullptr;
    engine::Button* closeBtn = nullptr;

    void OnCloseClick();
    AdVideoPlayer* player() const { return player_.get(); }

  protected:
    void update(double dt) override;
    bool wantsUpdate() const override { return true; }

  private:
    static AdvertView* build(engine::Node* parent, const char* name);
    void refresh();
    std::unique_ptr<AdVideoPlayer> player_;
    std::function<void()> closed_;
    bool isClosed_ = false;
};
