#pragma once
// The chip store: one cell per pack of GS.ChipsStoreData, with the amount, a chip pile that grows
// with the pack's position and the dollar price; a pack is bought with its cell's button. Also
// offers free chips for a rewarded video, and leads to the prize shop. A child of the dashboard,
// destroyed when closed.
#include <string>
#include <vector>

#include "core/Catalogues.h"
#include "engine/Engine.h"
#include "engine/scene/Template.h"
#include "engine/scene/Widgets.h"

class StoreCell : public engine::Behaviour {
  public:
    static StoreCell* Create(engine::Node* parent);

    engine::Node* cell = nullptr;
    std::vector<engine::Image*> diamonsBunch;
    engine::Label* totalAmountTxt = nullptr;
    engine::Label* totalPriceTxt = nullptr;
    engine::Label* extraText = nullptr;
    engine::Button* buyBtn = nullptr;

    void Fill(const StoreDetail& pack, size_t index);
};

class StoreUI : public engine::Behaviour {
  public:
    static StoreUI* Inst;
    static constexpr float kCellWidth = 200;

    static StoreUI* Create(engine::Node* parent);

    engine::GroupOpacity* UI = nullptr;
    engine::Node* storecellParent = nullptr;
    engine::Template<StoreCell> storecellPrefab;
    std::vector<StoreCell*> _cellList;
    engine::Label* titleLbl = nullptr;
    engine::Label* GETFREECHIPS = nullptr;
    engine::Label* ErrorText = nullptr;
    engine::Label* testNotice = nullptr;

    void Init();
    // "close", "freechips" or "prizeshop".
    void onUIClick(const std::string& code);

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void close();
    engine::ScrollView* scroll_ = nullptr;
    engine::Signal<>::Id backSub_ = 0;
    bool closing_ = false;
};
