#pragma once
// The stake list: one cell per stake; a cell click asks for a public table at that stake.
// Nothing in the lobby opens it.
//
// Decision: the cells are the rows of a recycling list, so only the stakes in view have cells: a
// stake scrolled out of the panel can be neither seen nor pressed.
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

class WagerCell : public engine::Behaviour {
  public:
    static WagerCell* Create(engine::Node* parent);

    engine::Label* coinTxt = nullptr;
    int64_t stake = 0;

    void Init(int64_t value);
    void onWagerClick();
};

class WagerUI : public engine::Behaviour {
  public:
    static WagerUI* Inst;

    static WagerUI* Create(engine::Node* parent);

    engine::Node* helpOBJ = nullptr;
    engine::GroupOpacity* _blurBG = nullptr;
    engine::ScrollView* scroller = nullptr;
    engine::Node* contentParent = nullptr;
    engine::Template<WagerCell> cellPrefab;
    bool isAnim = true;

    void Init(const std::vector<int64_t>& stakes);
    void onCloseBtnClick();
    void CloseUI();

  protected:
    void awake() override;
    void start() override;
    void update(double dt) override;
    void onDestroy() override;

  private:
    void shrinkAndDestroy();
    engine::RecyclingList* list_ = nullptr;
    std::vector<int64_t> stakes_;
};

// The text of a cell: the stake's short form, a line break and "CHIPS".
std::string wagerCellText(int64_t stake);
