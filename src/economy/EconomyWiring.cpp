/*
 * Connects the economy's services and screens to the rest of the client. wire registers the
 * pictures, creates the chip store and the advert manager under the overlay node, then fills the
 * callbacks of GS, the dashboard and the table. Those callbacks look their singletons up when they
 * run. The server address is likewise worked out at each use.
 */
#include "economy/EconomyWiring.h"

#include "economy/AdmobManagar.h"
#include "economy/ChipStore.h"
#include "economy/DailyBonusUI.h"
#include "economy/EconomyArt.h"
#include "economy/LevelUp.h"
#include "economy/LocalAdNetwork.h"
#include "economy/MediaAdPlayer.h"
#include "economy/ShopUI.h"
#include "economy/StoreUI.h"

namespace economy {

std::string serverBase(const GS& gs) {
    // A missing configuration and an empty host both give an empty string, which the advert
    // network takes as no server.
    if (!gs._config || gs._config->host.empty()) return "";
    return gs._config->proto + "://" + gs._config->host + ":" + gs._config->port;
}

void wire(GS& gs, engine::Engine& engine, engine::Node* overlays, DashboardEntries& entries, PlayUIHooks& table,
          AdVideoPlayerFactory adPlayers) {
    registerEconomyArt(engine.sprites());
    GS* g = &gs;
    // Holds a pointer to GS rather than a finished address, so a configuration that arrives or
    // changes later is picked up; gs must outlive the services that keep this function.
    auto base = [g] { return serverBase(*g); };
    ChipStore::Create(overlays, std::make_unique<TestPaymentBilling>(base));
    LocalAdNetwork::Options ads;
    ads.baseUrl = base;
    ads.parent = overlays;
    ads.cacheDir = engine.folders().temporaryCachePath() / "ads";
    // Without a factory from the caller, each advert video gets a MediaAdPlayer whose node goes
    // under the overlays.
    ads.players = adPlayers ? std::move(adPlayers) : AdVideoPlayerFactory([overlays](double statedSeconds) {
        return std::unique_ptr<AdVideoPlayer>(std::make_unique<MediaAdPlayer>(overlays, statedSeconds));
    });
    AdmobManagar::Create(overlays, std::make_unique<LocalAdNetwork>(std::move(ads)));
    ShopUI::RegisterEvents(gs);

    gs.hooks.OpenDailyBonus = [] {
        if (DashboardUI::Inst) DailyBonusUI::Create(DashboardUI::Inst->node());
    };
    gs.hooks.IsRewardedVideoReady = [] { return AdmobManagar::Inst && AdmobManagar::Inst->isRewardAvailable(); };
    gs.hooks.ShowRewardedVideo = [] {
        if (AdmobManagar::Inst) AdmobManagar::Inst->ShowRewardBasedVideo();
    };
    table.showInterstitial = [] {
        if (AdmobManagar::Inst) AdmobManagar::Inst->ShowInterstial();
    };
    entries.OpenTimerBonus = [](engine::Node* parent, const Json& data) {
        DailyBonusUI::ReadBonus(data["bonus"]);
        DailyBonusUI::Create(parent);
    };
    entries.OpenLevelUp = [](engine::Node* parent) { LevelUp::Create(parent); };
    entries.OpenChipStore = [](engine::Node* parent) { StoreUI::Create(parent); };
    entries.CollectBonusToast = [](const Json& data) {
        if (!data.is_object() || !data.contains("bonus")) return;
        // dump writes the value as JSON, so a bonus of 500 reads "500 added to your account."
        GS::Inst->ShowToastMsg(data["bonus"].dump() + " added to your account.", 2);
    };
    entries.openShop = [](engine::Node* parent, const Json& shopDetails) {
        // A shop that is already open is filled again instead of a second one being stacked on it.
        ShopUI* shop = ShopUI::Inst ? ShopUI::Inst : ShopUI::Create(parent);
        shop->InitList(shopDetails);
    };
}

}  // namespace economy
