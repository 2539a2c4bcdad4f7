#pragma once
// One withdrawal option of the prize shop: a dollar amount and its price in chips.
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"

class WithdrawCell : public engine::Behaviour {
  public:
    // Made as the last child of the parent; its coin picture follows its position there.
    static WithdrawCell* Create(engine::Node* parent);

    engine::Image* coinImg = nullptr;
    std::vector<engine::SpriteRef> coinSprites;
    engine::Label* coinTxt = nullptr;
    engine::Label* priceTxt = nullptr;
    int32_t id = 0;
    int32_t amount = 0;
    int32_t chips = 0;

    void Init(const Json& option);
    void OnBtnClick();
};
