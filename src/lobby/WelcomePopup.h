#pragma once
// The welcome popup: greets a new player by name at the first table, once.
#include <string>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

class WelcomePopup : public engine::Behaviour {
  public:
    static WelcomePopup* Inst;

    // The template: builds the popup under the parent (the table screen) and slides it in.
    static WelcomePopup* Create(engine::Node* parent);

    engine::GroupOpacity* _blurBG = nullptr;
    engine::Node* popUp = nullptr;
    engine::Node* topRef = nullptr;
    engine::Node* bottomRef = nullptr;
    engine::Label* title = nullptr;
    engine::Label* msg = nullptr;

    void OnUIBtnClick(const std::string& code);

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void open();
    void close();
};
