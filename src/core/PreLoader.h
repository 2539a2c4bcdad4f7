#pragma once
// The loading indicator: shown while a request waits for its answer, with a time limit, and at
// start until the connection is up, with rotating texts.
//
// Decisions:
// - At start, while the cover is up, it lies over it without dimming it: the spinner and the text
//   sit below the wordmark, so the first thing a player sees is the game, not a dark card. Over a
//   screen (a request, or a start that opens the login screen before the connection) it shows the
//   dim, which also keeps touches from the screen, and the card.
// - The texts are the catalogue's (`Alert` keys `Loading`, `Connectingtoserver`); the link, which
//   knows no catalogue, names them in English and the indicator shows them in the player's language.
#include <array>
#include <random>
#include <string>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Label.h"

class PreLoader : public engine::Behaviour {
  public:
    static PreLoader* Inst;

    // The template: builds the indicator under the parent and hands back its controller.
    static PreLoader* Create(engine::Node* parent);

    engine::Label* loadTxt = nullptr;
    std::array<std::string, 2> loadindStr{"Loading ...", "Connecting to server"};

    // Shows the indicator with the text (entry 0 when empty) and hides it after `limit` seconds of
    // game time; with several calls pending, the earliest limit wins.
    void EnablePreloader(double limit, const std::string& text);
    // Hides the indicator and cancels every scheduled hide.
    void DisablePreloader();
    // The two texts from the catalogue, in the language just switched to.
    void OnGameLocalization(GameLanguage language);
    // Shows a text named by the link: one of the two in the player's language, any other as given.
    void showText(const std::string& text);
    // Over the cover at start (no dim, no card) or over a screen for a request.
    bool startUpLook() const { return startUpLook_; }
    // Shown: scale one and its content active.
    bool isShown() const;
    // The node switched on and off; the controller's own node stays active so its timers run.
    engine::Node* content() const { return content_; }

  protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    engine::Routine waitForConnection();
    void setStartUpLook(bool on);
    engine::Node* content_ = nullptr;
    engine::Node* dim_ = nullptr;
    engine::Node* card_ = nullptr;
    engine::Node* spinner_ = nullptr;
    bool startUpLook_ = false;
    engine::Signal<GameLanguage>::Id languageSub_ = 0;
    std::mt19937 random_{std::random_device{}()};
};
