#pragma once
// The table chooser, made by the dashboard for each play-mode click. Mode 0 (public tables) opens
// on the stake and seat chooser; mode 1 (private tables) on the create-or-join choice, from which
// the chooser or the code entry follows. A request sent destroys the screen at once; the server's
// "GT" (or its error alert) answers on the dashboard.
#include <string>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

class PrivateUI : public engine::Behaviour {
  public:
    // The template: builds the screen under the parent (the dashboard) and opens it in the mode
    // that GS::isPrivate names.
    static PrivateUI* Create(engine::Node* parent);

    engine::GroupOpacity* _BG = nullptr;
    engine::Node* privateMain = nullptr;
    engine::Node* privateObj = nullptr;
    engine::Node* joinObj = nullptr;
    engine::Node* privateTitle = nullptr;
    engine::Node* SelectTitle = nullptr;
    engine::TextField* joinCodeField = nullptr;
    engine::Slider* betSlider = nullptr;
    engine::Label* betValueTxt = nullptr;
    int betIndex = 0;
    engine::Label* CreateTable = nullptr;
    engine::Label* JoinTable1 = nullptr;
    engine::Label* JoinTable2 = nullptr;
    engine::Label* Close1 = nullptr;
    engine::Label* Close2 = nullptr;
    engine::Label* SELECTTABLE = nullptr;
    engine::Label* Buyinamount = nullptr;
    engine::Label* _4PLAYER = nullptr;
    engine::Label* _5PLAYER = nullptr;
    engine::Label* ENTERPRIVATETABLECODE = nullptr;

    // The chooser's event, which may come while no chooser is open: "tableList" replaces
    // GS::tableList. Registered once for the run.
    static void RegisterEvents(GS& gs);

    void OnUiClick(const std::string& code);
    void OnPlayOptionsClick(int seats);
    void OnSliderValueChange(float value);

  private:
    void open();
    void close();
    bool privateMode() const;
};
