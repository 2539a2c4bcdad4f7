// The advert manager on the local server's adverts: loading ahead, showing, the reward only for a
// video played to its end, the claim, and adverts that fail to load.
#include "core/AlertUI.h"
#include "economy/AdmobManagar.h"
#include "economy/AdvertView.h"
#include "economy/FreeChips.h"
#include "EconomyWorld.h"

namespace {

// The advert tests' starting point: the base constructor has set up the client and the web
// answers, then the login is delivered unless `signedIn` is false. `ads()` dereferences the
// manager's `Inst`, so it needs a running client.
struct AdWorld : EconomyWorld {
    explicit AdWorld(bool signedIn = true) {
        if (signedIn) signIn();
        frames(3);  // both adverts loaded from the answers above
    }
    AdmobManagar& ads() { return *AdmobManagar::Inst; }
};

}  // namespace

TEST(Adverts, OneOfEachIsLoadedAheadFromTheLocalServer) {
    AdWorld w;
    EXPECT_TRUE(w.ads().isRewardAvailable());
    EXPECT_TRUE(w.ads()._interstitial->IsLoaded());
    // The whole address is matched here, so this also fixes the local host and port the client
    // asks. One request means the advert was fetched once and then kept ready.
    EXPECT_EQ(w.requestsTo("http://127.0.0.1:7456/ads/rewarded"), 1u);
    w.ads().ShowInterstial();
    w.frame();
    ASSERT_NE(w.find("InterstitialAd"), nullptr);
    ASSERT_TRUE(w.click("Overlays/InterstitialAd/adCloseBtn"));
    w.frames(4);
    EXPECT_EQ(w.find("InterstitialAd"), nullptr);
    EXPECT_EQ(w.requestsTo("/ads/interstitial"), 2u) << "the next one is loaded after each use";
    EXPECT_TRUE(w.ads()._interstitial->IsLoaded());
}

TEST(Adverts, ARewardedVideoWatchedToItsEndIsClaimedOnceWithItsProof) {
    AdWorld w;
    w.ads().ShowRewardBasedVideo();
    w.frame();
    ASSERT_NE(w.find("RewardedAd"), nullptr);
    EXPECT_EQ(w.text("Overlays/RewardedAd/countdown"), "Reward in 3");
    EXPECT_FALSE(w.ads().isRewardAvailable()) << "used";
    // The advert's answer says 3 seconds, so 3.1 is just past the end, and only then is
    // `/complete` asked for the reward.
    w.advance(3.1);
    EXPECT_EQ(w.requestsTo("/complete"), 1u);
    EXPECT_TRUE(w.ads().isRewarddd);
    // The amount comes from the `/complete` answer, 500.9, and not from the 500 in the advert
    // itself. The claim below sends 500: the fraction is dropped.
    EXPECT_DOUBLE_EQ(w.ads().rewardAmount, 500.9);
    ASSERT_TRUE(w.click("Overlays/RewardedAd/adCloseBtn"));
    w.frames(3);
    EXPECT_TRUE(w.ads().isRewardAvailable()) << "the next video is loaded at once";
    // Three frames and 1.4 seconds stay short of the 1.5-second wait; the 0.2 added below crosses
    // it.
    w.advance(1.4);
    EXPECT_TRUE(w.requestsNamed("collectBonus").empty()) << "0.5 s, then a 1-second wait";
    w.advance(0.2);
    ASSERT_EQ(w.requestsNamed("collectBonus").size(), 1u);
    // The first advert served has number 0, so its id is 31 letters and "0". The one loaded after
    // closing ends in "1", and sending that would claim a video nobody has watched.
    EXPECT_EQ(w.lastPayload("collectBonus"),
              (Json{{"bonus", 500}, {"view", std::string(31, 'a') + "0"}}))
        << "the proof of the video watched, not of the one loaded after it";
    w.advance(5);
    EXPECT_EQ(w.requestsNamed("collectBonus").size(), 1u);
}

TEST(Adverts, AVideoClosedBeforeItsEndClaimsNothing) {
    AdWorld w;
    w.ads().ShowRewardBasedVideo();
    w.advance(1.0);
    ASSERT_TRUE(w.click("Overlays/RewardedAd/adCloseBtn"));
    // Long enough for the 2 seconds of video left and for the 1.5-second claim delay, so a late
    // claim would show up here.
    w.advance(3);
    EXPECT_EQ(w.requestsTo("/complete"), 0u);
    EXPECT_TRUE(w.requestsNamed("collectBonus").empty());
}

TEST(Adverts, AFailedLoadLeavesTheFreeChipsOfferSayingSoAndIsRetriedLater) {
    EconomyWorld::Web refusing;
    // The refusal must be set before the world is built, because the first load happens during its
    // start-up and first frames.
    refusing.rewardedOk = false;
    EconomyWorld w(refusing);
    w.signIn();
    w.frames(3);
    EXPECT_FALSE(AdmobManagar::Inst->isRewardAvailable());
    EXPECT_TRUE(w.logContains("HandleRewardBasedVideoFailedToLoad event received"));
    FreeChips::Create(w.find("Dashboard"));
    w.advance(0.6);
    ASSERT_TRUE(w.click("Dashboard/FreeChips/panel/freechipBtn"));
    EXPECT_EQ(w.toastTexts().back(), AdmobManagar::kNoVideoToast);
    EXPECT_NE(w.find("FreeChips"), nullptr) << "stays open";
    // The world holds its own copy of the answers, so the change goes through `w.web`; changing
    // `refusing` would have no effect now.
    w.web.rewardedOk = true;
    w.advance(AdmobManagar::kRetrySeconds + 0.1);
    EXPECT_TRUE(AdmobManagar::Inst->isRewardAvailable());
    ASSERT_TRUE(w.click("Dashboard/FreeChips/panel/freechipBtn"));
    w.frame();
    EXPECT_NE(w.find("RewardedAd"), nullptr);
}

TEST(Adverts, AVideoFileThatIsNotAVideoIsNotOffered) {
    EconomyWorld::Web page;
    // The download itself succeeds with status 200; only the content differs from the WebM header
    // of the default answer.
    page.video = "<html>not a video</html>";
    EconomyWorld w(page);
    w.signIn();
    w.frames(3);
    EXPECT_FALSE(AdmobManagar::Inst->isRewardAvailable());
    EXPECT_TRUE(w.logContains("is not a video"));
}

TEST(Adverts, TestModeRequestsCarryTheTestDevicesAndTheKeyword) {
    AdWorld w;
    w.ads().isTesting = true;
    const AdRequest r = w.ads().createAdRequest();
    EXPECT_EQ(r.testDevices.at(0), "SIMULATOR");
    EXPECT_EQ(r.keyword, "game");
    EXPECT_EQ(r.birthday, "1985-01-01");
    EXPECT_EQ(r.extras.at(0), (std::pair<std::string, std::string>{"color_bg", "9B30FF"}));
    w.ads().isTesting = false;
    // The flag is read at each call, so the same manager gives test and ordinary requests in turn.
    EXPECT_TRUE(w.ads().createAdRequest().testDevices.empty());
}

TEST(Adverts, TheRewardedVideoAlertShowsTheVideo) {
    AdWorld w;
    EXPECT_TRUE(w.gs().hooks.IsRewardedVideoReady());
    AlertUI::Inst->InitVideoAlert();
    w.frame();
    ASSERT_TRUE(w.click("WatchBtn"));
    w.frame();
    EXPECT_NE(w.find("RewardedAd"), nullptr);
    // Showing the video uses up the loaded one, so the hook that answered true above now answers
    // false.
    EXPECT_FALSE(w.gs().hooks.IsRewardedVideoReady());
}
