#pragma once
// Buying a chip pack: the phone's store on a phone; on the desktop the local server's test
// payment service, whose signed receipt the game server credits once ("verifyPurchase").
#include <functional>
#include <string>

#include "core/Catalogues.h"

struct PurchaseResult {
    std::string receipt;  // empty when the purchase did not complete
    std::string error;
};

class ChipBilling {
  public:
    virtual ~ChipBilling() = default;
    // Buys the pack for the account; done runs once on the main thread.
    virtual void Purchase(const StoreDetail& pack, const std::string& account,
                          std::function<void(const PurchaseResult&)> done) = 0;
    // Purchases cost nothing: the screen says so.
    virtual bool isTestStore() const = 0;
};

class TestPaymentBilling : public ChipBilling {
  public:
    // baseUrl: the local server ("http://127.0.0.1:7456"); empty while it is not known.
    explicit TestPaymentBilling(std::function<std::string()> baseUrl) : baseUrl_(std::move(baseUrl)) {}
    void Purchase(const StoreDetail& pack, const std::string& account,
                  std::function<void(const PurchaseResult&)> done) override;
    bool isTestStore() const override { return true; }

  private:
    std::function<std::string()> baseUrl_;
};
