#pragma once
// The network indicator: follows the disconnect flag frame by frame, with a full-screen notice
// when the phone has no network at all.
#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Label.h"
#include "profile/LocalizationData.h"

class NetworkPreLoader : public engine::Behaviour {
  public:
    static NetworkPreLoader* Inst;

    static NetworkPreLoader* Create(engine::Node* parent);

    engine::Node* wifiIndicator = nullptr;
    engine::Node* FullImage = nullptr;
    engine::Label* msg1 = nullptr;
    engine::Label* msg2 = nullptr;
    LocalizationData _localData;

    // Hides the connection icon for 5 seconds (real time); the indicator keeps its state.
    void TemporaryHideIcon();
    void OnGameLocalization(GameLanguage language);
    bool isShown() const;

  protected:
    void awake() override;
    void start() override;
    void update(double dt) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    engine::Routine hideIconFor(double seconds);
    engine::Signal<GameLanguage>::Id languageSub_ = 0;
};
