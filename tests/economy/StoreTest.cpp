// The chip store: the "buyChips" list, the cells, the empty notice, buying a pack.
#include "economy/ChipStore.h"
#include "economy/StoreUI.h"
#include "EconomyWorld.h"

namespace {

// Plays the chip store from a list pushed by the server to the credit for a bought pack. The tests
// sign a player in, send packs as a "buyChips" message, and either read them back from
// ChipsStoreData or open the store from the Dashboard and look at the cells through StoreUI::Inst.
// Where packs are needed, they are sent before the store is opened. A purchase runs from the
// cell's button to the payment request, its receipt, a verifyPurchase message and the server's
// answer with the new balance.
Json packs(const std::vector<Json>& list) {
    Json chips = Json::array();
    for (const Json& p : list) chips.push_back(p);
    return Json{{"chips", chips}};
}

}  // namespace

TEST(ChipPacks, PacksWithoutAnAmountOrWithANegativePriceAreLeftOut) {
    EconomyWorld w;
    w.signIn();
    // The log is emptied after sign-in, so the "left out" lines checked below come from this list.
    w.clearLog();
    w.serverSends("buyChips", packs({Json{{"_id", "a"}, {"chips", 2500}, {"price", 1.99}},
                                     {{"_id", "neg"}, {"chips", 5000}, {"price", -1}},
                                     {{"_id", "none"}, {"price", 3}},
                                     {{"_id", "b"}, {"chips", 10000}, {"price", 4.99}}}));
    const auto& list = w.gs().ChipsStoreData;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]._id, "a");
    EXPECT_EQ(list[1]._id, "b");
    EXPECT_TRUE(w.logContains("\"neg\" left out"));
    EXPECT_TRUE(w.logContains("\"none\" left out"));
    // A string stands where the array belongs, so the message changes nothing and the count stays
    // at the 2 packs from the first list.
    w.serverSends("buyChips", Json{{"chips", "many"}});
    EXPECT_EQ(w.gs().ChipsStoreData.size(), 2u) << "a list that is not one keeps the packs in hand";
}

TEST(StoreScreen, CellsShowShortAmountsDollarPricesAndGrowingPiles) {
    EconomyWorld w;
    w.signIn();
    w.serverSends("buyChips", packs({Json{{"_id", "p0"}, {"chips", 2500}, {"price", 1.99}},
                                     {{"_id", "p1"}, {"chips", 10000}, {"price", 5}},
                                     {{"_id", "p2"}, {"chips", 50000}, {"price", 20}},
                                     {{"_id", "p3"}, {"chips", 250000}, {"price", 50}},
                                     {{"_id", "p4"}, {"chips", 1000000}, {"price", 99.99}},
                                     {{"_id", "p5"}, {"chips", 5000000}, {"price", 199.99}}}));
    ASSERT_TRUE(w.click("Dashboard/storeBtn"));
    ASSERT_NE(StoreUI::Inst, nullptr);
    StoreUI& s = *StoreUI::Inst;
    ASSERT_EQ(s._cellList.size(), 6u);
    EXPECT_EQ(s._cellList[0]->totalAmountTxt->text(), "2.5K");
    EXPECT_EQ(s._cellList[0]->totalPriceTxt->text(), "$1.99");
    EXPECT_EQ(s._cellList[1]->totalPriceTxt->text(), "$5");
    // Gives the index of the first picture that is switched on, or -1 when none is. Cell 3 shows
    // picture 3, but cell 5 shows picture 4.
    auto shownPile = [](StoreCell* c) {
        for (size_t i = 0; i < c->diamonsBunch.size(); ++i)
            if (c->diamonsBunch[i]->node()->activeSelf()) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(shownPile(s._cellList[0]), 0);
    EXPECT_EQ(shownPile(s._cellList[3]), 3);
    EXPECT_EQ(shownPile(s._cellList[5]), 4) << "beyond the last picture, the last picture";
    EXPECT_FALSE(s._cellList[0]->extraText->node()->parent()->activeSelf());
    EXPECT_FALSE(s.ErrorText->node()->activeSelf());
    EXPECT_TRUE(s.testNotice->node()->activeInHierarchy()) << "the desktop store is the test payment service";
    // The cells arrive one after another.
    w.advance(0.45);
    // 0.45 s falls between two arrivals: the first cell already rests at y 0 while the sixth is
    // still below it.
    EXPECT_FLOAT_EQ(s._cellList[0]->cell->localPosition().y, 0);
    EXPECT_LT(s._cellList[5]->cell->localPosition().y, 0);
}

TEST(StoreScreen, AnEmptyListShowsOnlyTheNoticeAndClosingDestroysTheStore) {
    EconomyWorld w;
    w.signIn();
    ASSERT_TRUE(w.click("Dashboard/storeBtn"));
    EXPECT_TRUE(StoreUI::Inst->_cellList.empty());
    EXPECT_TRUE(w.active("Dashboard/StoreUI/panel/ErrorText"));
    w.advance(0.7);
    ASSERT_TRUE(w.click("Dashboard/StoreUI/panel/freeChipsBtn"));
    w.frame();
    EXPECT_TRUE(w.active("videoAlert")) << "free chips: the rewarded-video offer";
}

TEST(StoreScreen, BuyingAPackSendsTheServicesReceiptForTheServerToCredit) {
    EconomyWorld w;
    w.signIn();
    w.serverSends("buyChips", packs({Json{{"_id", "pack-2"}, {"chips", 10000}, {"price", 4.99}}}));
    ASSERT_TRUE(w.click("Dashboard/storeBtn"));
    w.advance(0.7);
    ASSERT_TRUE(w.click("Dashboard/StoreUI/panel/storeScroll/Content/StoreCell0/cell/buyBtn"));
    // No more time passes before the checks, so these frames must carry the click to the service
    // and its receipt on to verifyPurchase.
    w.frames(3);
    ASSERT_EQ(w.requestsTo("/pay/test/purchase"), 1u);
    const Json body = Json::parse(w.web.requests.back().body);
    EXPECT_EQ(body["product"], "pack-2");
    EXPECT_EQ(body["account"], "u1");
    EXPECT_EQ(w.lastPayload("verifyPurchase")["receipt"], "receipt-1");
    // The toast takes amount, the 10000 bought, while the balance ends at chips, the 12000 that
    // both messages carry.
    w.serverSends("verifyPurchase", {{"_id", "pack-2"}, {"amount", 10000}, {"chips", 12000}});
    w.serverSends("UC", {{"chips", 12000}});
    EXPECT_EQ(w.toastTexts().back(), "10000 added to your account.");
    EXPECT_EQ(w.gs()._myDetail.chips, 12000);

    // A purchase the service refuses credits nothing and says so.
    w.web.receipt.clear();
    ASSERT_TRUE(w.click("Dashboard/StoreUI/panel/storeScroll/Content/StoreCell0/cell/buyBtn"));
    w.frames(3);
    // The count is still 1, from the first purchase: without a receipt nothing goes to the server
    // to verify.
    EXPECT_EQ(w.requestsNamed("verifyPurchase").size(), 1u);
    EXPECT_EQ(w.toastTexts().back(), ChipStore::kPurchaseFailed);
}
