#pragma once
// The desktop advert network: the local server's advert endpoints. An interstitial is a picture,
// a rewarded advert a short video file downloaded before it counts as loaded; the video's end is
// reported to the server, whose answer grants the reward.
#include <filesystem>
#include <functional>
#include <string>

#include "economy/AdNetwork.h"
#include "economy/AdVideoPlayer.h"

namespace engine {
class Node;
}

class LocalAdNetwork : public AdNetwork {
  public:
    struct Options {
        // The server's base address ("http://127.0.0.1:7456"); empty while it is not known.
        std::function<std::string()> baseUrl;
        // Where the advert views go (above the screens).
        engine::Node* parent = nullptr;
        std::filesystem::path cacheDir;
        AdVideoPlayerFactory players;
    };
    explicit LocalAdNetwork(Options options);
    ~LocalAdNetwork() override;

    void Initialize(const std::string& appId) override;
    bool Ready() const override { return options_.baseUrl && !options_.baseUrl().empty(); }
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
    RewardBasedVideoAd& RewardBasedVideo() override;

    const Options& options() const { return options_; }

  private:
    Options options_;
    std::unique_ptr<RewardBasedVideoAd> rewarded_;
};
