#pragma once
// The global state: one object for the whole run, reached through GS::Inst.
//
// Decision: screens and the server link meet here through hooks (engine::Hook members, wired by
// the composition root) so the link never includes a screen. A hook left empty logs its name and
// does nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Catalogues.h"
#include "engine/audio/Audio.h"
#include "engine/core/Hook.h"
#include "engine/core/Signal.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Template.h"
#include "model/CardColor.h"
#include "model/CardDeck.h"
#include "model/PlayerDetail.h"
#include "model/TableInfo.h"
#include "net/Config.h"
#include "net/Json.h"
#include "net/JsonRead.h"
#include "net/LinkHost.h"
#include "profile/LocalizationData.h"

namespace engine {
class Engine;
class Node;
class SoundSource;
}  // namespace engine
class CardCell;
class RateUI;
class WinUI;

enum class UIState {
    None = 0,
    Login = 1,
    Register = 2,
    ForgotPass = 3,
    Dashboard = 4,
    Play = 5,
    PracticePlay = 6
};
enum class GameLanguage { English = 0, Panjabi = 1, Hindi = 2 };
enum class GameSession { None = 0, Guest = 1, fb = 2, gmail = 3, apple = 4 };

// Entry points into screens other branches build (dashboard, table, settings, bonus wheel,
// adverts); an empty one logs its name when called.
struct ScreenHooks {
    // Refresh the dashboard's player display.
    engine::Hook<void()> DashboardDataUI{"DashboardUI.DashboardDataUI"};
    // The dashboard's timed-bonus countdown.
    engine::Hook<void(int seconds)> StartCollectChipTimer{"DashboardUI.StartCollectChipTimer"};
    // The bonus wheel as a child of the dashboard.
    engine::Hook<void()> OpenDailyBonus{"DailyBonusUI.OpenDailyBonus"};
    // The settings screen, when it is open.
    engine::Hook<void()> CloseSettings{"SettingUI.CloseSettings"};
    // A seat of the table screen is the player's.
    engine::Hook<bool()> HasLocalSeat{"PlayUI.HasLocalSeat"};
    // The advertising manager.
    engine::Hook<bool()> IsRewardedVideoReady{"AdsManager.IsRewardedVideoReady"};
    engine::Hook<void()> ShowRewardedVideo{"AdsManager.ShowRewardedVideo"};
    // Ask the system for missing permissions.
    engine::Hook<void()> RequestPermission{"DashboardUI.RequestPermission"};
    // Provider sign-in flows; an empty one means the provider does not exist on this platform.
    engine::Hook<void()> FacebookLoginCall{"FacebookLogin.FacebookLoginCall"};
    engine::Hook<void()> GoogleSignIn{"GoogleLogin.GoogleSignIn"};
    engine::Hook<void()> signInWithApple{"AppleLogin.signInWithApple"};
    // The analytics service; GS.CustomeEvents forwards here when the phone reports a network.
    engine::Hook<void(const std::string& name, const Json& params)> analytics{"Analytics.analytics"};
};

// Values prepared with the scene: sounds, pictures, addresses, texts. The composition root fills
// them; tests may change them before the client starts.
struct GSSettings {
    std::vector<engine::SoundClip> globalClips{
        {"sfx/button"}, {"sfx/boot"}, {"sfx/wheel"}, {"sfx/pickup"}, {"sfx/result"}};
    engine::SoundClip bgMusic{"music/background"};
    std::string gameIcon = "icon/gameIcon";
    std::string defaultProfile = "profile/default";
    std::vector<std::string> playerProfileList;  // built-in avatar pictures
    std::vector<std::string> GiftSprites;        // gift pictures
    std::vector<std::string> languageJsonList;   // one language document per GameLanguage, in order
    std::string _internetCheckUrl;
    std::string _shareTxt = "Play cards with me! ";
    std::string androidAppLink = "https://play.google.com/store/apps/details?id=com.example.cardgame";
    bool isAgoraTesting = false;
    std::vector<int32_t> _MinValues{-10, -20, -50, -100, -150, -200, -300};
    std::vector<int32_t> _MaxValues{10, 20, 50, 100, 150, 200, 300};
    std::vector<int32_t> _BagAmount{2, 3, 4, 5, 6, 7, 8, 9, 10};

    // The game's own assets: ten avatars, eight gifts, the three language documents.
    static GSSettings defaults();
};

class GS : public net::LinkHost {
  public:
    // Receives the event envelope: {"en", "status", "message", "token"?, "data"}.
    using EventHandler = std::function<void(const Json& envelope)>;
    using HandlerId = int;

    static GS* Inst;

    GS();
    ~GS() override;
    GS(const GS&) = delete;
    GS& operator=(const GS&) = delete;

    // Payload cipher key (16, 24 or 32 ASCII characters) and IV (16), settings shared with the server.
    std::string EncKeyString;
    std::string EncIvString;

    // --- creation and start (GS.cpp) ---
    // Creation: preferences, records, sounds, language, catalogues. Needs the running engine.
    void Awake(engine::Engine& engine, GSSettings settings);
    // Start: the game icon file, the reachability probe, the deck, the device type.
    void Start();
    // Pause, resume and quit write the three switches.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // --- settings prepared with the scene ---
    engine::Node* reporterObj = nullptr;  // the on-screen log viewer
    bool isAgoraTesting = false;
    std::vector<engine::SoundClip> globalClips;
    engine::SoundSource* globalSFX = nullptr;
    engine::SoundSource* BgSfx = nullptr;
    engine::SpriteRef gameIcon;
    engine::SpriteRef defaultProfile;
    std::vector<engine::SpriteRef> playerProfileList;
    std::vector<engine::SpriteRef> GiftSprites;
    std::vector<std::string> languageJsonList;
    std::string _internetCheckUrl;
    std::string _shareTxt;
    std::string androidAppLink;
    std::vector<int32_t> _MinValues{-10, -20, -50, -100, -150, -200, -300};
    std::vector<int32_t> _MaxValues{10, 20, 50, 100, 150, 200, 300};
    std::vector<int32_t> _BagAmount{2, 3, 4, 5, 6, 7, 8, 9, 10};

    // --- game state ---
    std::vector<int64_t> tableList;
    std::string referalCode;
    std::string GameIconPath;
    // Writes the game icon's PNG to GameIconPath for the share sheet and hands back the path.
    // Written when a share asks for it: painting the icon at every start cost a run that
    // never shares (a bot, a headless client) its share of the start-up.
    const std::string& gameIconForShare();
    PlayerDetail _myDetail;
    TableInfo _tableInfo;
    // The deck: the face pictures of "Cards/" and the 52 shared card records (src/table/GSCards.cpp).
    std::vector<CardPicture> OriginalCard;
    CardDeck deck;
    CardColor card_colors;
    // Card play: the tap broadcast every card view of the hand listens to, the single taps on
    // playable cards since start, and the result screen's template (src/table/).
    engine::Signal<std::string> OnCardTap;
    void CardTap(const std::string& name) { OnCardTap(name); }
    int32_t _Count = 0;
    engine::Template<WinUI> winPrefeb;
    // The rating popup (src/profile/RateUI).
    engine::Template<RateUI> ratePrefab;
    bool isPrivate = false;
    bool isSound = true;
    bool isVibrate = true;
    bool isMusic = true;
    GameSession session = GameSession::None;
    std::string _deviceType;
    std::string firebaseTokenId;
    bool isDailyBonus = false;
    bool isTimerBonus = false;
    int32_t bonus_index = 0;
    double total_chips = 0;
    double DAY_BONUS = 0;
    double DAY = 0;
    engine::SpriteRef profilePic;
    std::vector<AvatarVO> AvatarVoList;
    std::vector<int32_t> PurchasedAvatarList;
    bool isFromSplash = false;
    LevelBonus levelBonus;
    // The chip packs of the last "buyChips" event, in server order.
    std::vector<StoreDetail> ChipsStoreData;
    std::string qId;
    int32_t DEALER_SI = 0;
    bool isNew = false;
    std::vector<GiftVo> GiftVoList;
    LocalizationData _localData;
    // Ids of the player's buddies as the last lists told them; a buddy request from one is stale.
    std::set<std::string> buddyIds;
    GameLanguage gameLanguage = GameLanguage::English;

    // --- broadcasts ---
    // The screen switch: every screen opens for its own name and hides for the others.
    engine::Signal<std::string> OnOpenUI;
    // The language switch, after the texts were reloaded.
    engine::Signal<GameLanguage> OnUpdateLangauge;

    ScreenHooks hooks;

    // --- common operations ---
    static void OpenScreenUI(const std::string& screen);
    // Ends the application: the quit broadcast (switches written, link closed), then the frame loop.
    static void QuitApplication();
    void UpdateLanguage(GameLanguage language);
    void UpdateLanguage();
    void PlaySFX(int index);
    // The background music rule: muted exactly when the music setting is off (the table mutes it
    // while it is open).
    void ApplyMusicSetting();
    static std::string FormatNumber(double num);
    // The plain decimal form of a number (1.99, 500): no exponent, no trailing zeros.
    static std::string PlainNumber(double num);
    static std::string FirstLetterToUpper(const std::string& str);
    static void CopyToClipboard(const std::string& text);
    // A bilinear resize into a new picture of the same pixel format (raw RGBA pictures only; an
    // encoded or named picture has no pixels here and gives nullptr).
    static engine::SpriteRef ScaleTexture(const engine::SpriteRef& source, int width, int height);
    // A displayable picture of the whole texture, pivot at the centre, 100 pixels per unit.
    static engine::SpriteRef getSprite(const engine::SpriteRef& texture);
    void ShowToastMsg(const std::string& text, int duration);
    void CustomeEvents(const std::string& eventName, const Json& params = Json::object());
    const std::string& getShareRateUrl() const { return androidAppLink; }

    // --- card operations (src/table/GSCards.cpp) ---
    void ShuffleCardAssign();
    CARD* getCardFromDeck(const std::string& cardName) const { return deck.getCardFromDeck(cardName); }
    std::optional<CardList> GetSortedJsonArr(const Json& cardsArr) const {
        return deck.GetSortedJsonArr(cardsArr);
    }
    static CardList& SortCardList(CardList& list) { return ::SortCardList(list); }
    static std::vector<CardCell*>& SortCardCellList(std::vector<CardCell*>& list);
    static TableColor HexToColor(const std::string& hex) { return ::HexToColor(hex); }

    // Connection flags.
    bool isSocketDisconnect = false;
    bool onceTry = false;
    bool isReloginCalled = false;

    // The server configuration; empty until the configuration object was applied (never in direct mode).
    std::optional<Config> _config;
    // Stake ladder of private tables; the configuration's "PRIVATE_WAGER" replaces it.
    std::vector<int32_t> _BetValues{5, 10, 25, 50, 150, 300, 500, 1000};

    UIState currentState = UIState::None;
    // Token of the last login answer; never logged.
    std::string _tmpToken;
    // A table rejoin waits for its "RJT" answer.
    bool isRejoin = false;
    // The last reachability probe succeeded.
    bool isReachable = false;

    // The phone reports some network.
    bool internetAvail() const { return networkReported ? networkReported() : true; }
    // The last reachability probe succeeded.
    bool INTERNETAvail() const { return isReachable; }
    // The phone's unique device identifier, sent as "did" with every request.
    std::string deviceUniqueIdentifier() const { return deviceId ? deviceId() : std::string(); }

    // Hooks the shell fills in.
    engine::Hook<bool()> networkReported{"PhoneBridge.networkReported"};
    engine::Hook<std::string()> deviceId{"PhoneBridge.deviceId"};
    engine::Hook<void()> hideLoadingIndicator{"PreLoader.DisablePreloader"};
    // Close any alert, open the message alert.
    engine::Hook<void(const std::string& message)> showServerAlert{"AlertUI.showServerAlert"};
    // The screen switch (OpenScreenUI).
    engine::Hook<void(const std::string& screen)> openScreen{"GS.OpenScreenUI"};
    engine::Hook<void()> loginUser{"LoginUI.LoginUser"};
    engine::Hook<void()> rememberLogin{"LoginUI.RememberLogin"};
    // The on-screen log viewer.
    engine::Hook<void(bool visible)> showReporter{"Reporter.showReporter"};
    // After the alert of an error envelope, with the event's name (a refused sign-in, ...).
    engine::Hook<void(const std::string& eventName, const std::string& message)> onErrorEnvelope{
        "LoginUI.onErrorEnvelope"};
    // PreLoader: the text while the configuration is retried.
    engine::Hook<void(const std::string& text)> showLoadingText{"PreLoader.showLoadingText"};
    // One reachability request; the callback says whether it finished without an error. The
    // default asks the engine's web client for _internetCheckUrl; tests answer it themselves.
    engine::Hook<void(std::function<void(bool)> done)> reachabilityRequest{"WebClient.reachabilityRequest"};
    // Every error envelope, after its alert, for any screen that waits on an answer.
    engine::Signal<std::string, std::string> ErrorEnvelopeArrived;

    // Server events reach the router through this list (it is its only subscriber).
    std::vector<std::function<void(const Json&)>> OnSocketResponse;

    // Calls every subscriber of OnSocketResponse with the event argument.
    void OnReceiveData(const Json& obj);
    // The router: rejoin gate, error alert, then the handlers registered for the event's name.
    void SocketHandler_OnSocketResponse(const Json& obj);
    // Wraps a request payload in the envelope and hands it to SocketHandler::SendData.
    void SocketHandler_OnSocketEmit(const std::string& EN, const Json& obj);

    // Registers a handler for one event name ("GT", "UC", ...); several handlers per name run in
    // registration order. Names nobody registered are ignored.
    HandlerId registerHandler(const std::string& eventName, EventHandler handler);
    void unregisterHandler(HandlerId id);
    bool hasHandler(const std::string& eventName) const;

    // AES-CBC, PKCS#7, Base64; throw std::invalid_argument naming the bad argument and
    // std::runtime_error when the cipher text does not decode or decrypt.
    std::string AESEncrypt(const std::string& plainText) const;
    std::string AESDecrypt(std::string_view cipherText) const;

    // The defaulting readers (net/JsonRead.h): a missing key gives the default, a value that does
    // not parse 0/false.
    static std::string checkSTRINGParseAndGetValue(const Json& obj, std::string_view key,
                                                   const std::string& def) {
        return net::checkSTRINGParseAndGetValue(obj, key, def);
    }
    static int32_t checkINTParseAndGetValue(const Json& obj, std::string_view key, int32_t def) {
        return net::checkINTParseAndGetValue(obj, key, def);
    }
    static double checkDOUBLEParseAndGetValue(const Json& obj, std::string_view key, double def) {
        return net::checkDOUBLEParseAndGetValue(obj, key, def);
    }
    static bool checkBOOLParseAndGetValue(const Json& obj, std::string_view key, bool def) {
        return net::checkBOOLParseAndGetValue(obj, key, def);
    }
    // 64-bit form of the integer reader, for chip amounts.
    static int64_t checkLONGParseAndGetValue(const Json& obj, std::string_view key, int64_t def) {
        return net::checkLONGParseAndGetValue(obj, key, def);
    }

    // --- the server link's side (net::LinkHost, src/core/GSLink.cpp) ---
    bool networkAvailable() const override { return internetAvail(); }
    bool serverReachable() const override { return INTERNETAvail(); }
    void applyConfiguration(Config config, std::optional<std::vector<int32_t>> privateWager) override;
    void startRememberedSignIn() override;
    void openLoginScreen() override;
    void showLoaderText(const std::string& text) override;
    void linkDropped() override;
    bool beginReconnect() override;
    void reloginStarted() override { isReloginCalled = true; }
    bool onLoginScreen() const override { return currentState == UIState::Login; }
    void signInAgain() override;
    void reconnectFinished() override;
    std::string encipher(const std::string& plainText) const override { return AESEncrypt(plainText); }
    std::string decipher(std::string_view cipherText) const override { return AESDecrypt(cipherText); }
    void deliverEvent(const Json& envelope) override { OnReceiveData(envelope); }

  private:
    void startReachabilityProbe();
    void writeSwitches();

    engine::Engine* engine_ = nullptr;
    engine::Node* node_ = nullptr;  // holds the sounds and the probe routine

    struct Registration {
        HandlerId id;
        EventHandler handler;
    };
    // Per name, a list that is replaced, never changed: an event runs the list it found, so a
    // handler may register or remove handlers without the router copying the list per event.
    using Registrations = std::shared_ptr<const std::vector<Registration>>;
    std::map<std::string, Registrations, std::less<>> handlers_;
    HandlerId nextHandlerId_ = 1;
};
