// The economy against the local server: the first sign-in's daily wheel lands on the server's
// segment and adds exactly its prize, the timer bonus after its (short) countdown, a test purchase
// credited once, a prize-shop order stored, and a rewarded video watched to its end credited once.
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>

#include "core/GS.h"
#include "economy/AdmobManagar.h"
#include "economy/ChipStore.h"
#include "economy/DailyBonusUI.h"
#include "economy/ShopCell.h"
#include "economy/ShopUI.h"
#include "economy/SpinWheel.h"
#include "engine/scene/Widgets.h"
#include "lobby/DashboardUI.h"
#include "lobby_E2E.h"

namespace {

// Signs in and leaves the daily wheel open (the shared sign-in closes it).
bool signInKeepingTheWheel(E2EClient& c) {
    if (!c.pumpUntil([&] { return c.gs().currentState == UIState::Login; }, 20)) return false;
    if (!c.pumpUntil([&] { return static_cast<bool>(c.world().click("LoginUI/GuestBtn")); }, 10)) return false;
    return c.pumpUntil([&] { return c.gs().currentState == UIState::Dashboard; }, 20);
}

// The click itself is the condition being waited for: pumpUntil tries it before the first frame,
// again after each frame, and stops at the first success, so at most one click lands.
bool click(E2EClient& c, const std::string& path, double seconds = 5) {
    return c.pumpUntil([&] { return static_cast<bool>(c.world().click(path)); }, seconds);
}

// A closing screen may offer an interstitial; it is closed like a player would.
void closeAnyAdvert(E2EClient& c) {
    if (c.pumpUntil([&] { return c.world().find("Overlays/InterstitialAd") != nullptr; }, 1))
        click(c, "Overlays/InterstitialAd/adCloseBtn");
    c.pump(0.1);
}

// std::fmod keeps the sign of its first argument, so a negative angle needs the added turn and the
// second fmod: -45 stays -45, then becomes 315, while 360 becomes 0, then 360, then 0. Angles that
// differ by whole turns compare as equal this way.
float mod360(float a) {
    return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f);
}

// Spins the open wheel and waits for it to rest; returns its angle.
float spinToRest(E2EClient& c) {
    EXPECT_TRUE(click(c, "Dashboard/DailyBonusUI/SpinWheel/spinBTN"));
    // Not spinning could also hold for a wheel that has yet to start, so randomTime above zero is
    // asked for as well.
    EXPECT_TRUE(c.pumpUntil([] { return SpinWheel::Inst && SpinWheel::Inst->randomTime > 0 && !SpinWheel::Inst->isSpinning(); }, 10));
    // The -1 for a missing wheel becomes 359 in mod360, which is no multiple of 45 and so fails
    // the callers' comparison.
    return SpinWheel::Inst ? SpinWheel::Inst->wheel->localEulerAngles().z : -1;
}

}  // namespace

TEST(EconomyEndToEnd, TheDailyWheelPaysTheServersSegmentAndTheTimerBonusComesAfterItsCountdown) {
    if (auto missing = DevServer::unavailableReason(); !missing.empty()) GTEST_SKIP() << missing;
    // The same 3 is expected back in CollectTimeSpan below, so the two change together.
    DevServer server(std::map<std::string, std::string>{{"TIMER_BONUS_TIME", "3"}});
    ASSERT_TRUE(server.started()) << server.log();
    E2EClient c(server.address(), "e2e-economy-wheel");
    ASSERT_TRUE(signInKeepingTheWheel(c)) << server.log();
    GS& gs = c.gs();
    ASSERT_TRUE(c.pumpUntil([] { return DailyBonusUI::Inst != nullptr; }, 5)) << "a new player's first sign-in";
    ASSERT_TRUE(gs.isDailyBonus);
    // The segment and the prize are known before the wheel turns. They are copied here because the
    // timer bonus later puts its own values in the same fields.
    const int k = gs.bonus_index;
    const double prize = gs.total_chips;
    ASSERT_EQ(prize, static_cast<double>(gs._config->prize.at(static_cast<size_t>(k))));
    EXPECT_EQ(gs._myDetail.chips, 10000);

    // Each segment spans 45 degrees and the wheel rests turned back by k of them: segment 2 gives
    // 45 * 6 = 270, and segment 0 gives 360, which mod360 makes 0.
    EXPECT_FLOAT_EQ(mod360(spinToRest(c)), mod360(45.0f * static_cast<float>(8 - k)));
    ASSERT_TRUE(c.pumpUntil([] { return DailyBonusUI::Inst == nullptr; }, 5));
    EXPECT_EQ(gs._myDetail.chips, 10000 + prize) << "exactly the server's prize";
    EXPECT_EQ(DashboardUI::Inst->_userChip->text(), GS::FormatNumber(10000 + prize));
    closeAnyAdvert(c);

    // The timed bonus: its countdown ran out while the wheel turned.
    ASSERT_TRUE(c.pumpUntil([] { return DashboardUI::Inst->freeSpinText->node()->activeInHierarchy(); }, 6));
    ASSERT_TRUE(click(c, "Dashboard/bonusBtn"));
    ASSERT_TRUE(c.pumpUntil([] { return DailyBonusUI::Inst != nullptr; }, 5)) << server.log();
    EXPECT_TRUE(c.world().find("Dashboard/DailyBonusUI/luckyTitle")->activeSelf());
    const int timerIndex = gs.bonus_index;
    const double timerPrize = gs.total_chips;
    EXPECT_EQ(timerPrize, static_cast<double>(gs._config->TIMER_BONUS.at(static_cast<size_t>(timerIndex))));
    EXPECT_EQ(DashboardUI::Inst->CollectTimeSpan, 3) << "restarted from the server's setting";
    // Here the balance must hold the prize before the spin, unlike the daily wheel, whose prize
    // was added after it. The spin that follows must leave the balance unchanged.
    ASSERT_TRUE(c.pumpUntil([&] { return gs._myDetail.chips == 10000 + prize + timerPrize; }, 3))
        << "the server's balance with both bonuses";
    EXPECT_FLOAT_EQ(mod360(spinToRest(c)), mod360(45.0f * static_cast<float>(8 - timerIndex)));
    ASSERT_TRUE(c.pumpUntil([] { return DailyBonusUI::Inst == nullptr; }, 5));
    EXPECT_EQ(gs._myDetail.chips, 10000 + prize + timerPrize) << "collecting a timer bonus adds nothing more";
}

TEST(EconomyEndToEnd, APurchaseCreditsOnceAnOrderIsStoredAndAWatchedVideoPaysOnce) {
    if (auto missing = DevServer::unavailableReason(); !missing.empty()) GTEST_SKIP() << missing;
    // The process id in the name keeps test programs running at the same time from sharing a
    // database.
    const std::filesystem::path db =
        std::filesystem::temp_directory_path() / ("economy-e2e-" + std::to_string(::getpid()) + ".sqlite");
    // The starting balance has to cover the 500,000 chip order, the one-second video fits the
    // 5-second wait, and the known database path lets the test read the stored order itself.
    DevServer server({{"STARTING_CHIPS", "1000000"}, {"REWARDED_VIDEO_SECONDS", "1"}, {"DB_PATH", db.string()}});
    ASSERT_TRUE(server.started()) << server.log();
    E2EClient c(server.address(), "e2e-economy-store");
    ASSERT_TRUE(signInKeepingTheWheel(c)) << server.log();
    GS& gs = c.gs();
    ASSERT_TRUE(c.pumpUntil([] { return DailyBonusUI::Inst != nullptr; }, 5));
    // The wheel is closed without a spin, yet its prize is counted in the balances below.
    const double daily = gs.total_chips;
    ASSERT_TRUE(click(c, "Dashboard/DailyBonusUI/closeBtn"));
    closeAnyAdvert(c);
    ASSERT_TRUE(c.pumpUntil([&] { return gs.ChipsStoreData.size() == 5; }, 5)) << "the packs come with the login";

    // A test purchase of the first pack (2,500 chips), then its receipt once more.
    std::vector<std::string> refused;
    // The handler writes to a local list, which is why the connection is kept for the disconnect
    // at the end.
    auto sub = gs.ErrorEnvelopeArrived.connect([&](const std::string& en, const std::string&) { refused.push_back(en); });
    ASSERT_TRUE(click(c, "Dashboard/storeBtn"));
    ASSERT_TRUE(c.world().find("Dashboard/StoreUI/panel/testNotice")->activeInHierarchy());
    ASSERT_TRUE(click(c, "Dashboard/StoreUI/panel/storeScroll/Content/StoreCell0/cell/buyBtn"));
    const double afterPurchase = 1000000 + daily + 2500;
    ASSERT_TRUE(c.pumpUntil([&] { return gs._myDetail.chips == afterPurchase; }, 5)) << server.log();
    ASSERT_FALSE(ChipStore::Inst->lastReceipt().empty());
    // The same receipt is sent straight over the socket, past the store's own screen, so the
    // server's refusal is what is being tested.
    gs.SocketHandler_OnSocketEmit("verifyPurchase", Json{{"receipt", ChipStore::Inst->lastReceipt()}});
    ASSERT_TRUE(c.pumpUntil([&] { return !refused.empty(); }, 5));
    EXPECT_EQ(refused.back(), "verifyPurchase");
    // The refusal alone does not show that nothing was paid; this leaves time for a credit to
    // arrive before the balance is compared.
    c.pump(0.3);
    EXPECT_EQ(gs._myDetail.chips, afterPurchase) << "a replayed receipt credits nothing";
    ASSERT_TRUE(click(c, "OKBtn"));

    // An order of the first product (500,000 chips) with a delivery address.
    ASSERT_TRUE(click(c, "Dashboard/StoreUI/panel/prizeShopBtn"));
    ASSERT_TRUE(c.pumpUntil([] { return ShopUI::Inst && !ShopUI::Inst->cellLists.empty(); }, 5));
    ShopCell& tee = *ShopUI::Inst->cellLists[0];
    EXPECT_EQ(tee.detail._id, "tee");
    const char* address[] = {"Asha Rani", "India", "12 MG Road", "Ludhiana", "Punjab", "141001", "+919812345678"};
    // Both arrays follow the same order, since the loop pairs them by index. A new field has to go
    // into both and into the count of 7.
    engine::TextField* fields[] = {tee.full_name, tee.country, tee.address, tee.city, tee.state, tee.postal_code, tee.telephone};
    for (size_t i = 0; i < 7; ++i) fields[i]->setText(address[i]);
    ASSERT_TRUE(click(c, "Dashboard/ShopUI/shopParent/ShopCell0/page/chipsubmitBtn"));
    ASSERT_TRUE(c.pumpUntil([] { return ShopUI::Inst == nullptr; }, 5)) << server.log();
    ASSERT_TRUE(c.pumpUntil([&] { return gs._myDetail.chips == afterPurchase - 500000; }, 3));
    {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT shop_id, price_type, product_size FROM shop_orders", -1, &q, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        // The text pointers belong to the statement and last until its next step, so the columns
        // are compared before the second sqlite3_step.
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "tee");
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)), "chips");
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)), "S");
        EXPECT_EQ(sqlite3_step(q), SQLITE_DONE) << "one order";
        // The statement goes first: sqlite3_close refuses with SQLITE_BUSY while one is still
        // open.
        sqlite3_finalize(q);
        sqlite3_close(handle);
    }

    // A rewarded video from the store's free-chips offer, watched to its end.
    ASSERT_TRUE(c.pumpUntil([] { return AdmobManagar::Inst->isRewardAvailable(); }, 5)) << server.log();
    ASSERT_TRUE(click(c, "Dashboard/StoreUI/panel/freeChipsBtn"));
    ASSERT_TRUE(click(c, "WatchBtn"));
    ASSERT_TRUE(c.pumpUntil([&] { return c.world().find("Overlays/RewardedAd") != nullptr; }, 2));
    ASSERT_TRUE(c.pumpUntil([] { return AdmobManagar::Inst->isRewarddd; }, 5)) << "the server saw it to its end";
    ASSERT_TRUE(click(c, "Overlays/RewardedAd/adCloseBtn"));
    // With a daily prize D this is 1,000,000 + D + 2,500 - 500,000 + 500 = 503,000 + D.
    const double afterVideo = afterPurchase - 500000 + 500;
    ASSERT_TRUE(c.pumpUntil([&] { return gs._myDetail.chips == afterVideo; }, 5)) << server.log();
    // A second video within the minute pays nothing.
    ASSERT_TRUE(c.pumpUntil([] { return AdmobManagar::Inst->isRewardAvailable(); }, 5));
    // The list still holds the refused verifyPurchase; without the clearing the wait below would
    // end at once.
    refused.clear();
    AdmobManagar::Inst->ShowRewardBasedVideo();
    ASSERT_TRUE(c.pumpUntil([] { return AdmobManagar::Inst->isRewarddd; }, 5));
    ASSERT_TRUE(click(c, "Overlays/RewardedAd/adCloseBtn"));
    ASSERT_TRUE(c.pumpUntil([&] { return !refused.empty(); }, 5));
    EXPECT_EQ(refused.back(), "collectBonus");
    EXPECT_EQ(gs._myDetail.chips, afterVideo);
    gs.ErrorEnvelopeArrived.disconnect(sub);
    std::filesystem::remove(db);
    // SQLite may leave these side files of write-ahead logging next to the database; remove just
    // returns false for one that is not there.
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(db.string() + suffix);
}
