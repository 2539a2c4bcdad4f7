#pragma once
// The chip store's service for the whole run: keeps GS.ChipsStoreData from "buyChips", owns the
// store interface that buys packs and credits receipts with "verifyPurchase".
#include <memory>
#include <string>
#include <vector>

#include "core/GS.h"
#include "economy/ChipBilling.h"
#include "engine/Engine.h"

class ChipStore : public engine::Behaviour {
  public:
    static ChipStore* Inst;
    static constexpr const char* kPurchaseFailed = "The purchase did not complete. Please try again.";

    static ChipStore* Create(engine::Node* parent, std::unique_ptr<ChipBilling> billing);

    ChipBilling& billing() { return *billing_; }
    // The receipt of the last purchase the store completed (sent again, it credits nothing).
    const std::string& lastReceipt() const { return lastReceipt_; }
    // Buys pack i of GS.ChipsStoreData: the loader, the store, then "verifyPurchase" with the receipt.
    void Buy(size_t index);

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    std::unique_ptr<ChipBilling> billing_;
    std::vector<GS::HandlerId> handlerIds_;
    engine::Signal<std::string, std::string>::Id errorSub_ = 0;
    std::string lastReceipt_;
    bool buying_ = false;
};
