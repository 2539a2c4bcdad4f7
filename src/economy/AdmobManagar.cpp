/*
 * Keeps an interstitial and a rewarded video on request from the ad network and turns a watched
 * video into a chip claim. Create chooses the unit ids, initialises the network, hooks up the
 * video's callbacks and starts a routine that makes the first requests once the network is ready.
 * From then on the callbacks drive the cycle: closing an advert leads to the next request, and a
 * reward followed by a close leads to claimReward. Each interstitial request makes a new object,
 * while the rewarded video is one object, loaded again in place.
 */
#include "economy/AdmobManagar.h"

#include <cmath>
#include <random>

#include "core/GS.h"
#include "core/UiBuild.h"
#include "lobby/DashboardUI.h"

AdmobManagar* AdmobManagar::Inst = nullptr;

namespace {

// The ad network's published sample ids, for test mode.
constexpr const char* kSampleAppId = "ca-app-pub-3940256099942544~3347511713";
constexpr const char* kSampleInterstitialId = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kSampleRewardedId = "ca-app-pub-3940256099942544/5224354917";

void logEvent(const std::string& name, const std::string& message = "") {
    engine::log().info(name + " event received" + (message.empty() ? "" : " with message: " + message));
}

// Also false while there is no GS, so callers need no check of their own.
bool internet() {
    return GS::Inst && GS::Inst->internetAvail();
}

}  // namespace

AdmobManagar* AdmobManagar::Create(engine::Node* parent, std::unique_ptr<AdNetwork> network, AdSettings s) {
    engine::Node* root = ui::node(parent, "AdmobManagar", {0, 0, 0}, {0, 0});
    auto* m = root->addComponent<AdmobManagar>();
    m->network_ = std::move(network);
    m->isTesting = s.isTesting;
    m->AN_appid = s.AN_appid, m->AN_interstialid = s.AN_interstialid, m->AN_rewadid = s.AN_rewadid;
    m->IOS_appid = s.IOS_appid, m->IOS_interstialid = s.IOS_interstialid, m->IOS_rewadid = s.IOS_rewadid;
    m->testDeviceHash_ = s.testDeviceHash;
    if (m->isTesting) {
        m->appId = kSampleAppId, m->interstialUnitId = kSampleInterstitialId, m->rewardUnitId = kSampleRewardedId;
    } else {
        m->appId = m->AN_appid, m->interstialUnitId = m->AN_interstialid, m->rewardUnitId = m->AN_rewadid;
    }
    m->network_->Initialize(m->appId);
    m->_rewardBasedVideo = &m->network_->RewardBasedVideo();
    // The callbacks must be in place before the routine below can load, or the result of the first
    // load would go unheard and a failure would not be retried.
    m->subscribeRewarded();
    m->startRoutine(m->loadWhenReady());
    return m;
}

engine::Routine AdmobManagar::loadWhenReady() {
    co_await engine::waitUntil([this] { return network_->Ready(); });
    RequestInterstitial();
    RequestRewardBasedVideo();
}

void AdmobManagar::awake() {
    Inst = this;
}

void AdmobManagar::onDestroy() {
    // These callbacks capture this manager, so they are emptied before it goes; a late event then
    // has nothing to call.
    if (_rewardBasedVideo) {
        _rewardBasedVideo->events = {};
        _rewardBasedVideo->OnAdStarted = nullptr;
        _rewardBasedVideo->OnAdRewarded = nullptr;
    }
    _interstitial.reset();
    // Only the manager that Inst points to clears it, so a newer one stays reachable.
    if (Inst == this) Inst = nullptr;
}

void AdmobManagar::OfferInterstitial(int threshold) {
    static std::mt19937 rng{std::random_device{}()};
    // With a threshold of 30 the draws 0 to 29 pass, which is 30 cases in 100; 0 never passes and
    // 100 always does.
    if (std::uniform_int_distribution<int>(0, 99)(rng) >= threshold) return;
    if (Inst) Inst->ShowInterstial();
}

AdRequest AdmobManagar::createAdRequest() const {
    AdRequest r;
    // Outside test mode the request keeps its defaults; the targeting values below are for test
    // adverts.
    if (!isTesting) return r;
    r.testDevices = {"SIMULATOR", testDeviceHash_};
    r.keyword = "game";
    r.gender = "male";
    r.birthday = "1985-01-01";
    r.childDirected = false;
    r.extras = {{"color_bg", "9B30FF"}};
    return r;
}

void AdmobManagar::RequestInterstitial() {
    _interstitial.reset();
    _interstitial = network_->CreateInterstitial(interstialUnitId);
    // The events belong to the new object, so they are set again on every request, and before
    // LoadAd so that its answer is heard.
    AdEvents& e = _interstitial->events;
    e.OnAdLoaded = [] { logEvent("HandleInterstitialLoaded"); };
    e.OnAdFailedToLoad = [](const std::string& m) { logEvent("HandleInterstitialFailedToLoad", m); };
    e.OnAdOpening = [] { logEvent("HandleInterstitialOpened"); };
    // With no connection nothing is requested here, and the closed advert stays in _interstitial
    // until a later request replaces it.
    e.OnAdClosed = [this] {
        logEvent("HandleInterstitialClosed");
        // The next frame: the closed advert is still on the stack of this call.
        if (internet()) invoke("RequestInterstitial", 0, [this] { RequestInterstitial(); }, engine::TimeKind::Real);
    };
    e.OnAdLeavingApplication = [] { logEvent("HandleInterstitialLeftApplication"); };
    _interstitial->LoadAd(createAdRequest());
}

void AdmobManagar::RequestRewardBasedVideo() {
    _rewardBasedVideo->LoadAd(createAdRequest(), rewardUnitId);
}

void AdmobManagar::subscribeRewarded() {
    AdEvents& e = _rewardBasedVideo->events;
    e.OnAdLoaded = [] { logEvent("HandleRewardBasedVideoLoaded"); };
    // Each failure schedules one more try, so the attempts go on 30 real seconds apart until a
    // load succeeds.
    e.OnAdFailedToLoad = [this](const std::string& m) {
        logEvent("HandleRewardBasedVideoFailedToLoad", m);
        invoke("RequestRewardBasedVideo", kRetrySeconds, [this] { RequestRewardBasedVideo(); }, engine::TimeKind::Real);
    };
    e.OnAdOpening = [] { logEvent("HandleRewardBasedVideoOpened"); };
    _rewardBasedVideo->OnAdStarted = [this] {
        logEvent("HandleRewardBasedVideoStarted");
        // A new view starts without a reward, so closing it early cannot claim on the strength of
        // an earlier one.
        isRewarddd = false;
    };
    _rewardBasedVideo->OnAdRewarded = [this](double amount, const std::string& type) {
        logEvent("HandleRewardBasedVideoRewarded", std::to_string(amount) + " " + type);
        GS::Inst->CustomeEvents("RewardVideo_Completed");
        rewardAmount = amount;
        // The proof of this view; the next video may load before the claim goes out.
        rewardProof_ = _rewardBasedVideo->RewardProof();
        isRewarddd = true;
    };
    e.OnAdClosed = [this] {
        logEvent("HandleRewardBasedVideoClosed");
        // The claim waits for the close and then half a second more, while the next video is
        // requested without that wait. That is why the amount and proof are copied when the reward
        // arrives.
        if (isRewarddd) invoke("ClaimReward", 0.5, [this] { claimReward(); });
        invoke("RequestRewardBasedVideo", 0, [this] { RequestRewardBasedVideo(); }, engine::TimeKind::Real);
    };
    e.OnAdLeavingApplication = [] { logEvent("HandleRewardBasedVideoLeftApplication"); };
}

void AdmobManagar::claimReward() {
    // Cleared first, so one reward leads to one claim.
    isRewarddd = false;
    // The fraction is dropped, not rounded: 250.9 claims 250.
    const auto bonus = static_cast<int64_t>(std::trunc(rewardAmount));
    if (DashboardUI::Inst) DashboardUI::Inst->UpdateUserChips(bonus, rewardProof_);
}

void AdmobManagar::ShowInterstial() {
    if (!internet()) return;
    if (_interstitial && _interstitial->IsLoaded()) {
        _interstitial->Show();
    } else {
        // Nothing is shown this time; the request only prepares an advert for a later call.
        RequestInterstitial();
    }
}

void AdmobManagar::ShowRewardBasedVideo() {
    if (!internet()) return;
    if (_rewardBasedVideo->IsLoaded()) _rewardBasedVideo->Show();
}

bool AdmobManagar::isRewardAvailable() const {
    return _rewardBasedVideo && _rewardBasedVideo->IsLoaded();
}
