#pragma once
// The modal alert: a server message, the quit and leave confirmations, the rewarded-video offer
// and the permission request. One for the whole run, above the screens, reached through Inst.
#include <functional>
#include <string>
#include <vector>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/GroupOpacity.h"
#include "engine/scene/Label.h"
#include "profile/LocalizationData.h"

class AlertUI : public engine::Behaviour {
  public:
    static AlertUI* Inst;

    // The template: builds the alert's node tree under the parent and hands back its controller.
    static AlertUI* Create(engine::Node* parent);

    engine::Label* Msg = nullptr;
    engine::Label* ExitTxt = nullptr;
    engine::GroupOpacity* _BG = nullptr;
    engine::Node* bgAlert = nullptr;
    engine::Node* exitAlert = nullptr;
    engine::Node* videoAlert = nullptr;
    engine::Node* permissionAlert = nullptr;
    engine::Label* WatchVideo = nullptr;
    engine::Label* Watchvideoandgetfreechips = nullptr;
    engine::Label* Cancel = nullptr;
    engine::Label* Watch = nullptr;
    engine::Label* YES = nullptr;
    engine::Label* NO = nullptr;
    engine::Label* OK = nullptr;
    engine::Label* title1 = nullptr;
    engine::Label* title2 = nullptr;
    engine::Label* title3 = nullptr;
    engine::Label* permissionText = nullptr;
    engine::Label* continueText = nullptr;
    engine::Label* noText = nullptr;
    // The leave button was pressed less than 2 seconds ago.
    bool isTap = false;
    LocalizationData _localData;

    void InitAlert(const std::string& text);
    void InitExitAlert();
    void InitTableExitAlert();
    void InitVideoAlert();
    void InitPermissionAlert();
    void OnAlertBtnClick(const std::string& code);
    // Hides the alert at once.
    void CloseAlert();
    // Fades the alert out, then closes it.
    void FadeOut();
    // Runs once, the next time the alert closes.
    void whenClosed(std::function<void()> fn) { onClosed_.push_back(std::move(fn)); }
    void OnGameLocalization(GameLanguage language);

    // Which confirmation the exit panel was last opened as.
    enum class ExitKind { None, Quit, LeaveTable };
    ExitKind exitKind() const { return exitKind_; }

  protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void open(engine::Node* panel);
    ExitKind exitKind_ = ExitKind::None;
    std::vector<std::function<void()>> onClosed_;
    engine::Signal<GameLanguage>::Id languageSub_ = 0;
};
