#pragma once
// The loading indicator: shown while a request waits for its answer, with a time limit, and at
// start until the connection is up, with rotating texts.
#include <array>
#include <random>
#include <string>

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
    // Shown: scale one and its content active.
    bool isShown() const;
    // The node switched on and off; the controller's own node stays active so its timers run.
    engine::Node* content() const { return content_; }

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    engine::Routine waitForConnection();
    engine::Node* content_ = nullptr;
    std::mt19937 random_{std::random_device{}()};
};
