#pragma once
// The free-chips popup: offers a rewarded video for chips.
#include <string>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

class FreeChips : public engine::Behaviour {
  public:
    static FreeChips* Create(engine::Node* parent);

    engine::GroupOpacity* backdrop = nullptr;
    engine::Node* panel = nullptr;
    engine::Node* closeBtn = nullptr;
    engine::ParticleEmitter* particles = nullptr;

    // "freechip" or "close".
    void OnBtnClick(const std::string& code);

  private:
    void close();
    bool closing_ = false;
};
