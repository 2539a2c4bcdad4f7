/*
 * Keeps the pack list up to date and carries a purchase from the billing interface to the server.
 * Buy obtains a receipt and sends it as "verifyPurchase"; buying_ blocks further purchases until
 * the billing fails or the server answers, by the handler or the error signal. GS must exist
 * before this component awakes.
 */
#include "economy/ChipStore.h"

#include "core/PreLoader.h"
#include "core/UiBuild.h"
#include "economy/ChipPacks.h"

ChipStore* ChipStore::Inst = nullptr;

namespace {
// The result is a reference, so the fallback is static and the envelope must outlive its use.
const Json& dataOf(const Json& envelope) {
    static const Json kEmpty = Json::object();
    auto it = envelope.find("data");
    return it == envelope.end() ? kEmpty : *it;
}
}  // namespace

ChipStore* ChipStore::Create(engine::Node* parent, std::unique_ptr<ChipBilling> billing) {
    engine::Node* root = ui::node(parent, "ChipStore", {0, 0, 0}, {0, 0});
    auto* s = root->addComponent<ChipStore>();
    s->billing_ = std::move(billing);
    return s;
}

void ChipStore::awake() {
    Inst = this;
    GS* gs = GS::Inst;
    handlerIds_.push_back(gs->registerHandler("buyChips", [](const Json& envelope) {
        // An unreadable list leaves the packs in hand untouched.
        if (auto packs = parseChipPacks(dataOf(envelope))) GS::Inst->ChipsStoreData = std::move(*packs);
    }));
    handlerIds_.push_back(gs->registerHandler("verifyPurchase", [this](const Json& envelope) {
        buying_ = false;
        const double amount = GS::checkDOUBLEParseAndGetValue(dataOf(envelope), "amount", 0);
        GS::Inst->ShowToastMsg(GS::PlainNumber(amount) + " added to your account.", 3);
    }));
    // A refused receipt was answered with its alert; the next purchase may start.
    errorSub_ = gs->ErrorEnvelopeArrived.connect([this](const std::string& en, const std::string&) {
        if (en == "verifyPurchase") buying_ = false;
    });
}

void ChipStore::onDestroy() {
    // The handlers capture this object, so they are removed before it goes; GS may already be gone
    // at that point.
    if (GS* gs = GS::Inst) {
        for (GS::HandlerId id : handlerIds_) gs->unregisterHandler(id);
        gs->ErrorEnvelopeArrived.disconnect(errorSub_);
    }
    if (Inst == this) Inst = nullptr;
}

void ChipStore::Buy(size_t index) {
    GS* gs = GS::Inst;
    // The index is checked against the current list, which a "buyChips" answer may have replaced
    // since the screen was drawn.
    if (buying_ || index >= gs->ChipsStoreData.size()) return;
    buying_ = true;
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
    billing_->Purchase(gs->ChipsStoreData[index], gs->_myDetail._id, [this](const PurchaseResult& r) {
        if (r.receipt.empty()) {
            // Without a receipt nothing is sent to the server, so no answer would come to clear
            // the flag; it is cleared here.
            buying_ = false;
            engine::log().warn("[Store] purchase failed: " + r.error);
            if (PreLoader::Inst) PreLoader::Inst->DisablePreloader();
            GS::Inst->ShowToastMsg(kPurchaseFailed, 3);
            return;
        }
        // buying_ stays set from here until the server has answered the receipt.
        lastReceipt_ = r.receipt;
        Json payload = Json::object();
        payload["receipt"] = r.receipt;
        GS::Inst->SocketHandler_OnSocketEmit("verifyPurchase", payload);
    });
}
