#pragma once
// The avatar screen: one row per built-in avatar, bought once for chips (avatar i costs
// 200 + 200 i) and then selected for free. Made as a child of the profile screen; destroys itself
// when closed.
//
// Decision: the purchase and the picture change are made at once, as the player expects, and
// taken back when the server answers "buyAvatar" with an error (a refused purchase must not
// look bought). Each request keeps its undo record until its answer, oldest first.
#include <functional>
#include <string>
#include <vector>

#include "core/GS.h"
#include "engine/core/Hook.h"
#include "engine/scene/Widgets.h"

class AvatarUI;

class AvatarRend : public engine::Behaviour {
  public:
    engine::Image* avatar = nullptr;
    engine::Label* BuyText = nullptr;
    engine::Label* priceText = nullptr;
    engine::Node* coinObj = nullptr;
    AvatarVO _avatarVO;
    AvatarUI* owner = nullptr;

    void setDetails(const AvatarVO& vo);
    void onBuy();
};

class AvatarUI : public engine::Behaviour {
  public:
    static AvatarUI* Inst;
    static constexpr int kBuyParticles = 10;
    static constexpr double kAdvertChance = 0.3;

    // The template: the screen under the parent, opened.
    static AvatarUI* Create(engine::Node* parent);
    // The events of a purchase's answer, registered once for the run.
    static void RegisterEvents(GS& gs);
    // After the run's screens: shows the interstitial advert offered on closing.
    static engine::Hook<void()> showInterstitial;
    // The draw of the advert chance, 0..99; tests replace it.
    static std::function<int()> advertDraw;

    engine::GroupOpacity* _blurBG = nullptr;
    engine::Node* container = nullptr;
    engine::Node* AvatarObj = nullptr;
    engine::ParticleEmitter* particleRend = nullptr;
    std::vector<AvatarRend*> rows;

    void OnAvatarBtnClick(const std::string& code);
    // Redraws every row (after a purchase was taken back).
    void Refresh();

  protected:
    void awake() override;
    void onDestroy() override;
};
