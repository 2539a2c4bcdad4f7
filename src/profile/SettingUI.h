#pragma once
// The settings screen: sound, music and vibration switches, the language, the rules, the table
// look, the version line and sign-out. One long-lived screen, shown by scale one and hidden by
// scale zero; opened from the dashboard and from the table.
//
// Decisions:
// - The language arrows walk all three languages the game ships (next: English, Hindi, Panjabi;
//   prev the other way), so a player can reach Panjabi again; from Panjabi "next" still gives
//   English and then Hindi.
// - The chosen table look is shown from the preference on every opening and applied to the table
//   at once through `applyTableLook`, since the look is a preference the table follows.
// - Other screens and the sign-in providers are reached through hooks the composition root wires.
#include <string>
#include <vector>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/core/Hook.h"
#include "engine/scene/Widgets.h"

class SettingUI : public engine::Behaviour {
  public:
    static SettingUI* Inst;

    // How long button presses are ignored after opening or starting to close, in seconds.
    static constexpr double kTapGuard = 0.6;
    static constexpr double kFade = 0.5;

    // The template: builds the screen (hidden) under the parent.
    static SettingUI* Create(engine::Node* parent);

    engine::GroupOpacity* _UI = nullptr;
    engine::Node* panelRect = nullptr;
    engine::Node* SoundOnOff = nullptr;
    engine::Node* musicOnOff = nullptr;
    engine::Node* VibrateOnOff = nullptr;
    std::vector<engine::Node*> tableSelection;
    engine::Label* version = nullptr;
    engine::Label* langauageType = nullptr;
    engine::Button* logOutBtn = nullptr;
    engine::Label* Langauge = nullptr;
    engine::Label* LogOut = nullptr;
    engine::Label* SoundEffect = nullptr;
    engine::Label* VibrateEffect = nullptr;
    engine::Label* SETTINGS = nullptr;
    engine::Label* MusicEffect = nullptr;
    bool resetTap = false;
    size_t childIndex = 0;
    bool isSiblingChange = false;

    // The rules screen, over the table (true) or the dashboard.
    engine::Hook<void(bool atTable)> openRules{"SettingUI.openRules"};
    // Paints the open table (and every later one) in look x.
    engine::Hook<void(int look)> applyTableLook{"SettingUI.applyTableLook"};
    engine::Hook<void()> googleSignOut{"SettingUI.googleSignOut"};
    engine::Hook<void()> facebookLogOut{"SettingUI.facebookLogOut"};

    void InitUI(bool isSiblingChange);
    void CloseSetting();
    void OnSettingBtnClick(const std::string& name);
    void OnTableSelection(int x);
    void OnGameLocalization(GameLanguage language);

    // Open: scale one.
    bool isOpen() const;
    // The language code shown for a language: "En", "Pa" or "Hi".
    static std::string languageCode(GameLanguage language);
    // The language the arrows move to from `current`.
    static GameLanguage nextLanguage(GameLanguage current, bool forward);

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void changeLanguage(bool forward);
    void signOut();
    void showSwitches();
    void showTableLook(int x);
    void guardTaps();

    engine::Signal<GameLanguage>::Id languageSub_ = 0;
};
