#pragma once
// The advertising manager: keeps one interstitial and one rewarded video loaded, shows them on
// request, loads the next after each use and claims the chips of a rewarded video with
// "collectBonus". One for the whole run, reached through Inst.
//
// Decisions:
// - The SDK sits behind AdNetwork; the desktop build's network is the local server.
// - A rewarded video that failed to load is asked for again 30 seconds later, so one bad answer
//   does not leave the player without free chips for the rest of the run.
#include <cstdint>
#include <memory>
#include <string>

#include "economy/AdNetwork.h"
#include "engine/Engine.h"

struct AdSettings {
    bool isTesting = false;
    std::string AN_appid = "local-app";
    std::string AN_interstialid = "local-interstitial";
    std::string AN_rewadid = "local-rewarded";
    std::string IOS_appid, IOS_interstialid, IOS_rewadid;
    std::string testDeviceHash = "desktop-test-device";
};

class AdmobManagar : public engine::Behaviour {
  public:
    static AdmobManagar* Inst;
    static constexpr const char* kNoVideoToast = "Reward based video not available! Please try again later.";
    static constexpr double kRetrySeconds = 30;

    // Builds the manager on its own node under the parent and starts loading.
    static AdmobManagar* Create(engine::Node* parent, std::unique_ptr<AdNetwork> network, AdSettings settings = {});

    // Offers an interstitial with that chance in percent (a uniform draw 0..99 below it).
    static void OfferInterstitial(int threshold);

    bool isTesting = false;
    std::string AN_appid, AN_interstialid, AN_rewadid;
    std::string IOS_appid, IOS_interstialid, IOS_rewadid;
    std::string appId, interstialUnitId, rewardUnitId;
    std::unique_ptr<InterstitialAd> _interstitial;
    RewardBasedVideoAd* _rewardBasedVideo = nullptr;
    bool isRewarddd = false;
    double rewardAmount = 0;

    void ShowInterstial();
    void ShowRewardBasedVideo();
    bool isRewardAvailable() const;
    AdRequest createAdRequest() const;
    void RequestInterstitial();
    void RequestRewardBasedVideo();

    AdNetwork& network() { return *network_; }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    engine::Routine loadWhenReady();
    void subscribeRewarded();
    void claimReward();
    std::unique_ptr<AdNetwork> network_;
    std::string testDeviceHash_;
    std::string rewardProof_;
};
