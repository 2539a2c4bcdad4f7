#pragma once
// The prize shop: one product page per product, paged horizontally by buttons or a swipe, a dot
// per page, and the withdrawal options. Opened by the "shopList" event as a child of the
// dashboard; "buyShopItem" closes it.
#include <memory>
#include <string>
#include <vector>

#include "core/GS.h"
#include "economy/Pager.h"
#include "engine/Engine.h"
#include "engine/input/PointerEvents.h"
#include "engine/scene/Template.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"

class ShopCell;
class WithdrawCell;

class ShopUI : public engine::Behaviour, public engine::PointerDownHandler, public engine::PointerUpHandler {
  public:
    static ShopUI* Inst;
    static constexpr float kSwipePixels = 200;
    static constexpr const char* kOrdered = "Successfully !";

    static ShopUI* Create(engine::Node* parent);
    // The events of the shop for the whole run: the withdrawal options of "shopList", the
    // answers to orders and withdrawals.
    static void RegisterEvents(GS& gs);

    engine::Template<ShopCell> shopPrefab;
    engine::Node* shopParent = nullptr;
    engine::Node* circleParent = nullptr;
    engine::Node* withdrawParent = nullptr;
    std::vector<ShopCell*> cellLists;
    std::vector<WithdrawCell*> withdrawCells;
    std::unique_ptr<Pager> pages;

    void InitList(const Json& shopDetails);
    void InitWithdrawals(const Json& options);
    // "next", "prev" or "close".
    void onUIOptionClick(const std::string& code);

    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;

  protected:
    void awake() override;
    void onDestroy() override;
    void update(double dt) override;
    bool wantsUpdate() const override { return true; }

  private:
    float pressX_ = 0;
};
