#pragma once
// The dashboard: the lobby between tables. Shows the player, level, timed-bonus countdown and the
// camera backdrop; its buttons open the other lobby screens, most of them through a request whose
// answer the dashboard routes. Exists once for the whole run, reached through Inst.
//
// Decisions:
// - Screens of later work (profile, leaderboard, prize shop, buddies, notifications, settings,
//   chip store, bonus popups) are reached through `entries` (engine::Hook members, wired by the
//   composition root); an empty entry logs its name and does nothing else.
// - "GT" is handled once, by the table screen, whose entry step is LoadSuccessPlay's effect
//   (loader hidden, "PlayUI" broadcast); a second handler here would open the table twice.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/core/Hook.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"
#include "profile/IMGLoader.h"

class PrivateUI;
class RulesScript;

// Entry points into screens that other work builds; each names the operation it stands for.
struct DashboardEntries {
    engine::Hook<void(engine::Node* parent, const Json& data)> OpenProfile{"DashboardUI.OpenProfile"};
    engine::Hook<void(engine::Node* parent, const std::string& type, const Json& data)> openLeaderboard{
        "DashboardUI.openLeaderboard"};
    engine::Hook<void(engine::Node* parent, const Json& shopDetails)> openShop{"DashboardUI.openShop"};
    engine::Hook<void(engine::Node* parent, const Json& data)> OpenBuddiesUI{"DashboardUI.OpenBuddiesUI"};
    // Refills the buddies screen when one is open; false when there is none.
    engine::Hook<bool(const Json& data)> RefillBuddiesUI{"DashboardUI.RefillBuddiesUI"};
    engine::Hook<void(const Json& data)> ShowNotification{"DashboardUI.ShowNotification"};
    engine::Hook<void(const Json& data)> ShowNotificationArray{"DashboardUI.ShowNotificationArray"};
    engine::Hook<void()> FIRED{"DashboardUI.FIRED"};
    engine::Hook<void()> ReFired{"DashboardUI.ReFired"};
    // The settings screen's InitUI; false: not moved to the front.
    engine::Hook<void(bool toFront)> OpenSettings{"DashboardUI.OpenSettings"};
    engine::Hook<void(engine::Node* parent)> OpenChipStore{"DashboardUI.OpenChipStore"};
    // The timed-bonus wheel, with the "CollectTimerBonus" data holding "bonus".
    engine::Hook<void(engine::Node* parent, const Json& data)> OpenTimerBonus{"DashboardUI.OpenTimerBonus"};
    // The level-up popup, after levelBonus.chips was set from the "levelBonus" event.
    engine::Hook<void(engine::Node* parent)> OpenLevelUp{"DashboardUI.OpenLevelUp"};
    // The toast of a "collectBonus" event.
    engine::Hook<void(const Json& data)> CollectBonusToast{"DashboardUI.CollectBonusToast"};
    // The chip label of an open profile screen that shows the local player.
    engine::Hook<void()> RefreshProfileChips{"DashboardUI.RefreshProfileChips"};
};

class DashboardUI : public engine::Behaviour {
  public:
    static DashboardUI* Inst;

    // The template: builds the dashboard (hidden) under the parent and hands back its controller.
    static DashboardUI* Create(engine::Node* parent);

    static constexpr const char* kMicrophone = "android.permission.RECORD_AUDIO";
    static constexpr const char* kCamera = "android.permission.CAMERA";

    engine::Image* BG = nullptr;
    engine::Image* rawimage = nullptr;
    engine::Label* _userName = nullptr;
    engine::Label* _userChip = nullptr;
    IMGLoader* profilePic = nullptr;
    engine::Template<RulesScript> helpPrefeb;
    engine::Template<PrivateUI> privatePrefeb;
    engine::Node* notificationParent = nullptr;
    engine::Node* notificationRef = nullptr;
    engine::Template<> notificationPrefab;
    engine::Node* ParticlesObj = nullptr;
    engine::ParticleEmitter* chipsBlast = nullptr;
    engine::Image* levelProgress = nullptr;
    engine::Label* levelText = nullptr;
    engine::Label* bonusText = nullptr;
    engine::Label* freeSpinText = nullptr;
    engine::Button* storeBtn = nullptr;
    engine::Button* freeChipsBtn = nullptr;
    engine::Label* getChips = nullptr;
    engine::Label* buddiesLbl = nullptr;
    engine::Label* shareLbl = nullptr;
    engine::Label* leaderBoardLbl = nullptr;
    engine::Label* rateLbl = nullptr;
    engine::Label* GETFREECHIPS = nullptr;
    std::vector<Json> notificationList;
    bool isNotificationAlive = false;
    std::unique_ptr<engine::CameraStream> webcamTexture;
    int64_t dailyBonusTime = 0;
    // Remaining whole seconds of the running countdown.
    int64_t CollectTimeSpan = 0;
    std::string CollectTimer;
    bool isRequestPermission = true;
    std::vector<std::string> permissionList{kMicrophone, kCamera};

    DashboardEntries entries;

    void OpenDashboardUI(const std::string& screen);
    void DashboardDataUI();
    void ImageUpdate();
    void UpdateLevelProgress();
    void StartCollectChipTimer(int64_t seconds);
    void UpdateCollectTimer();
    void OnDashboardBtnClick(const std::string& code);
    void OnPlaymodeClick(int mode);
    void LoadSuccessPlay();
    void OpenProfile(const Json& data);
    void openLeaderboard(const std::string& type, const Json& data);
    void openShop(const Json& data);
    void OpenBuddiesUI(const Json& data);
    void ShowNotification(const Json& data);
    void ShowNotificationArray(const Json& data);
    void FIRED();
    void ReFired();
    // Waits for a usable connection, then sends "collectBonus" with the amount (and the advert
    // network's proof of the watched video).
    void UpdateUserChips(int64_t bonus, const std::string& view = "");
    void CheckPermission();
    void RequestPermission();
    void ShowWebCame();
    void OnGameLocalization(GameLanguage language);

    // Shown: scale one.
    bool isShown() const;

  protected:
    void awake() override;
    void update(double dt) override;
    void onDestroy() override;

  private:
    engine::Routine collectBonusWhenConnected(int64_t bonus, std::string view);
    void registerEvents();
    void stopCamera();
    void showLoader();
    void OnApplicationFocus(bool focus);

    std::vector<GS::HandlerId> handlerIds_;
    engine::Signal<std::string>::Id screenSub_ = 0;
    engine::Signal<GameLanguage>::Id languageSub_ = 0;
    engine::Signal<bool>::Id focusSub_ = 0;
};
