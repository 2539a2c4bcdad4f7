#pragma once
// The level-up popup: the chips of a new level (levelBonus.chips), made as a child of the
// dashboard on a "levelBonus" event that carries them, destroyed when closed.
#include <string>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

class LevelUp : public engine::Behaviour {
  public:
    static LevelUp* Inst;

    static LevelUp* Create(engine::Node* parent);

    engine::GroupOpacity* group = nullptr;
    engine::Node* panel = nullptr;
    engine::Label* title = nullptr;
    engine::Label* message = nullptr;

    // "close".
    void OnUIClick(const std::string& code);

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    bool closing_ = false;
};
