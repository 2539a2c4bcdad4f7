#pragma once
// The flying chip label of the boot collection: carries one seat's boot to the pot, then goes.
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"

namespace engine {
class Label;
}

class collectChip : public engine::Behaviour {
  public:
    engine::Label* chips = nullptr;
    double _amount = 0;

    static engine::Template<collectChip> makeTemplate();

    void InitChipsAndAnimation(engine::Vec3 destination, double amount, double seconds);
    void FinishCollect();

  protected:
    void awake() override;
};
