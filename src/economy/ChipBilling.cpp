/*
 * Buys a pack by posting its id and the account to the local payment service, then passes either
 * the receipt or an error text to done.
 */
#include "economy/ChipBilling.h"

#include "engine/Engine.h"
#include "engine/io/WebClient.h"
#include "net/Json.h"

void TestPaymentBilling::Purchase(const StoreDetail& pack, const std::string& account,
                                  std::function<void(const PurchaseResult&)> done) {
    const std::string base = baseUrl_ ? baseUrl_() : std::string();
    // The address is asked for on each purchase. While it is empty, done runs at once, inside this
    // call.
    if (base.empty()) return done({"", "no payment service"});
    Json body = Json::object();
    body["product"] = pack._id;
    body["account"] = account;
    engine::web().post(base + "/pay/test/purchase", body.dump(), "application/json",
                       [done = std::move(done)](const engine::WebResponse& r) {
                           // Parsing without exceptions turns a malformed body into a non-object,
                           // which then counts as a missing receipt.
                           const Json answer = Json::parse(r.body, nullptr, false);
                           const auto receipt = answer.is_object() ? answer.find("receipt") : answer.end();
                           if (!r.ok() || receipt == answer.end() || !receipt->is_string())
                               return done({"", r.error.empty() ? "status " + std::to_string(r.status) : r.error});
                           done({receipt->get<std::string>(), ""});
                       });
}
