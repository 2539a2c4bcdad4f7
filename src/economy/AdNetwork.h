#pragma once
// The advertising SDK as the advert manager uses it: an interstitial per unit id, the single
// rewarded-video object, ad requests and the notifications. On the desktop the local server is
// the network (LocalAdNetwork); a phone build puts the mobile SDK behind the same classes.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AdRequest {
    std::vector<std::string> testDevices;
    std::string keyword;
    std::string gender;    // "male", "female" or empty
    std::string birthday;  // YYYY-MM-DD or empty
    bool childDirected = false;
    std::vector<std::pair<std::string, std::string>> extras;
};

// The notifications of one advert; each runs on the main thread.
struct AdEvents {
    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& message)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdLeavingApplication;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    AdEvents events;
};

class RewardBasedVideoAd {
  public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // What the game server checks a claim against (the desktop network's view id of the video
    // shown last, until the next one is shown).
    virtual std::string RewardProof() const = 0;
    AdEvents events;
    std::function<void()> OnAdStarted;
    std::function<void(double amount, const std::string& type)> OnAdRewarded;
};

class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    virtual void Initialize(const std::string& appId) = 0;
    // Adverts can be asked for (the desktop network needs the server's address first).
    virtual bool Ready() const { return true; }
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
};
