/*
 * Fetches adverts from the game's own server and shows them through AdvertView. Each advert loads
 * in steps, first a JSON description, then the file it names, and sets loaded_ only when the last
 * step has succeeded. Show uses the loaded advert up, so another LoadAd is needed before the next
 * Show. A rewarded view is reported to the server at its end, and OnAdRewarded fires only on the
 * server's answer. Both advert kinds refer to the network's options, so the network must outlive
 * them.
 */
#include "economy/LocalAdNetwork.h"

#include "economy/AdvertView.h"
#include "engine/Engine.h"
#include "engine/io/WebClient.h"
#include "net/Json.h"

namespace {

Json parseObject(const std::string& body) {
    // Parsing runs without exceptions: broken text gives a discarded value, which is no object, so
    // the caller gets null just as for a list or a number.
    Json j = Json::parse(body, nullptr, false);
    return j.is_object() ? j : Json();
}

std::string textOf(const Json& j, const char* key) {
    // find on a null value gives end, so an answer that failed to parse yields empty texts here
    // and needs no test of its own.
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A path of the advert service ("/ads/...") on the server; anything else is refused.
bool isServicePath(const std::string& path) {
    return path.rfind("/ads/", 0) == 0 && path.find("..") == std::string::npos;
}

class LocalInterstitial : public InterstitialAd {
  public:
    explicit LocalInterstitial(const LocalAdNetwork::Options& o) : o_(o) {}
    // The pending request's callback holds this, so it is cancelled before the object goes.
    ~LocalInterstitial() override { cancel(); }

    void LoadAd(const AdRequest&) override {
        // A new load replaces the one under way; otherwise the older answer could still arrive and
        // set the picture.
        cancel();
        loaded_ = false;
        const std::string base = o_.baseUrl ? o_.baseUrl() : std::string();
        if (base.empty()) return fail("no advert server");
        op_ = engine::web().get(base + "/ads/interstitial", [this, base](const engine::WebResponse& r) {
            // The finished request is let go first, so op_ can hold the picture's request that
            // follows and cancel reaches whichever of the two is running.
            op_.reset();
            if (!r.ok()) return fail("interstitial request: " + (r.error.empty() ? std::to_string(r.status) : r.error));
            const std::string image = textOf(parseObject(r.body), "image");
            if (!isServicePath(image)) return fail("interstitial without a picture");
            op_ = engine::web().get(base + image, [this](const engine::WebResponse& p) {
                op_.reset();
                std::vector<std::uint8_t> bytes(p.body.begin(), p.body.end());
                // A good status is not enough: the bytes must also have a readable picture size
                // before the advert counts as loaded.
                if (!p.ok() || !engine::pictureSize(bytes)) return fail("the interstitial picture is not a picture");
                picture_ = engine::Sprite::encoded("ads/interstitial", std::move(bytes));
                loaded_ = true;
                if (events.OnAdLoaded) events.OnAdLoaded();
            });
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        if (!loaded_) return;
        // Cleared before the events, so a handler that asks IsLoaded or calls LoadAd already finds
        // this advert used.
        loaded_ = false;
        if (events.OnAdOpening) events.OnAdOpening();
        AdvertView::ShowPicture(o_.parent, picture_, [this] {
            if (events.OnAdClosed) events.OnAdClosed();
        });
    }

  private:
    void fail(const std::string& message) {
        if (events.OnAdFailedToLoad) events.OnAdFailedToLoad(message);
    }
    void cancel() {
        // At shutdown the engine may be gone before the advert; then there is no web client to ask
        // and the handle is just dropped.
        if (op_ && engine::Engine::current()) engine::web().cancel(op_);
        op_.reset();
    }
    const LocalAdNetwork::Options& o_;
    engine::WebOp op_;
    engine::SpriteRef picture_;
    bool loaded_ = false;
};

class LocalRewardedVideo : public RewardBasedVideoAd {
  public:
    explicit LocalRewardedVideo(const LocalAdNetwork::Options& o) : o_(o) {}
    ~LocalRewardedVideo() override { cancel(); }

    // Runs three steps in a row: the description, the download into the cache folder, and opening
    // the file in a player. A failure in any of them ends in OnAdFailedToLoad, and the advert
    // counts as loaded only once the player reports the file ready.
    void LoadAd(const AdRequest&, const std::string&) override {
        cancel();
        loaded_ = false;
        const std::string base = o_.baseUrl ? o_.baseUrl() : std::string();
        if (base.empty()) return fail("no advert server");
        op_ = engine::web().get(base + "/ads/rewarded", [this, base](const engine::WebResponse& r) {
            op_.reset();
            if (!r.ok()) return fail("rewarded request: " + (r.error.empty() ? std::to_string(r.status) : r.error));
            const Json ad = parseObject(r.body);
            const std::string video = textOf(ad, "video");
            const std::string id = textOf(ad, "id");
            // For an answer that is no object both sides of the later comparison are ad.end(), so
            // it is refused like one without a length.
            auto seconds = ad.is_object() ? ad.find("seconds") : ad.end();
            // The id becomes part of a file name and of the completion path, so only lower-case
            // hex digits pass; "3fa9" is accepted, while "3FA9" or "a/b" fails the load.
            if (!isServicePath(video) || id.empty() || id.find_first_not_of("0123456789abcdef") != std::string::npos ||
                seconds == ad.end() || !seconds->is_number())
                return fail("rewarded advert without a video");
            const double length = seconds->get<double>();
            const std::filesystem::path file = o_.cacheDir / ("rewarded-" + id + ".video");
            op_ = engine::web().download(base + video, file, [this, id, length, file](const engine::WebResponse& d) {
                op_.reset();
                if (!d.ok()) return fail("rewarded video download: " + d.error);
                // Without a factory a FileCheckedPlayer is used, given the length the server
                // stated.
                player_ = o_.players ? o_.players(length) : std::make_unique<FileCheckedPlayer>(length);
                player_->open(file, [this, id](const std::string& error) {
                    if (!error.empty()) {
                        player_.reset();
                        return fail(error);
                    }
                    // The id is kept only now, together with loaded_, so it belongs to the video
                    // that Show will play.
                    viewId_ = id;
                    loaded_ = true;
                    if (events.OnAdLoaded) events.OnAdLoaded();
                });
            });
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        if (!loaded_) return;
        loaded_ = false;
        if (events.OnAdOpening) events.OnAdOpening();
        if (OnAdStarted) OnAdStarted();
        // The end callback carries its own copy of the id, so loading the next video while this
        // one plays does not change which view is reported.
        const std::string id = viewId_;
        shownId_ = id;
        AdvertView::ShowVideo(
            o_.parent, std::move(player_), [this, id] { reportEnd(id); },
            [this] {
                if (events.OnAdClosed) events.OnAdClosed();
            });
    }
    std::string RewardProof() const override { return shownId_; }

  private:
    // The server grants the reward only for a view it saw last as long as the video.
    void reportEnd(const std::string& id) {
        const std::string base = o_.baseUrl ? o_.baseUrl() : std::string();
        // Posts the end of the view and passes on the amount and type in the answer. A failed
        // request, or an answer without a numeric reward, is logged and grants nothing.
        engine::web().post(base + "/ads/rewarded/" + id + "/complete", "{}", "application/json",
                           [this](const engine::WebResponse& r) {
                               const Json answer = parseObject(r.body);
                               auto reward = answer.is_object() ? answer.find("reward") : answer.end();
                               if (!r.ok() || reward == answer.end() || !reward->is_number()) {
                                   engine::log().warn("[Ads] the reward was refused: " + std::to_string(r.status));
                                   return;
                               }
                               if (OnAdRewarded) OnAdRewarded(reward->get<double>(), textOf(answer, "type"));
                           });
    }
    void fail(const std::string& message) {
        if (events.OnAdFailedToLoad) events.OnAdFailedToLoad(message);
    }
    void cancel() {
        if (op_ && engine::Engine::current()) engine::web().cancel(op_);
        op_.reset();
    }
    const LocalAdNetwork::Options& o_;
    engine::WebOp op_;
    std::unique_ptr<AdVideoPlayer> player_;
    std::string viewId_;   // the loaded video's
    std::string shownId_;  // the video shown last
    bool loaded_ = false;
};

}  // namespace

LocalAdNetwork::LocalAdNetwork(Options options) : options_(std::move(options)) {
    // Built from the member, not from the parameter, which has been moved from. rewarded_ is
    // declared after options_ and so is destroyed before the options it refers to.
    rewarded_ = std::make_unique<LocalRewardedVideo>(options_);
}

LocalAdNetwork::~LocalAdNetwork() = default;

void LocalAdNetwork::Initialize(const std::string& appId) {
    engine::log().info("[Ads] local advert network for " + appId);
    std::error_code ec;
    // The error goes into ec instead of being thrown, so a folder that cannot be made does not
    // stop start-up.
    std::filesystem::create_directories(options_.cacheDir, ec);
}

std::unique_ptr<InterstitialAd> LocalAdNetwork::CreateInterstitial(const std::string&) {
    return std::make_unique<LocalInterstitial>(options_);
}

RewardBasedVideoAd& LocalAdNetwork::RewardBasedVideo() {
    return *rewarded_;
}
