#pragma once
// The table screen: seats around the table with the local player at position 0, the local hand,
// the cards of the hand on the table, the pot, the status panel and the table's buttons. Exists
// once for the whole run and is driven only by server events through the router.
//
// Decisions:
// - The screen's methods are split by concern over PlayUI.cpp (screen, buttons, language),
//   PlayUITable.cpp (entering, seating, leaving, clearing), PlayUIDeal.cpp (boot and deal),
//   PlayUITurn.cpp (turns and the start countdown) and PlayUICards.cpp (cards on the table and
//   the playable marking); card play, pickups and the result add files of their own.
// - Screens and services that are built elsewhere are reached through `hooks` (engine::Hook
//   members, wired by the composition root).
// - A payload that cannot be used drops its event with a log line; nothing is half applied.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Hook.h"
#include "engine/core/Signal.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/time/Routine.h"
#include "model/CardList.h"
#include "net/Json.h"
#include "table/LastHand.h"
#include "table/TableRandom.h"
#include "table/TableScore.h"

namespace engine {
class Button;
class InputDispatcher;
class Label;
class SoundSource;
class Image;
}  // namespace engine
class CardCell;
class SPlayer;
class collectChip;
class ScoreSheetUI;

// Screens and services of other parts of the game, as the table reaches them.
struct PlayUIHooks {
    engine::Hook<void()> checkPermissions{"DashboardUI.CheckPermissions"};
    engine::Hook<void(engine::Node* parent)> showWelcomePopup{"WelcomePopup"};
    engine::Hook<void()> resetGiftList{"GiftScreenUI.ResetList"};
    // The gift chooser for a seat (by seat index), for the seat's profile popup.
    engine::Hook<void(int si)> openGiftScreen{"GiftScreen.OpenScreen"};
    engine::Hook<void()> resetChatHistory{"ChatUI.ResetHistory"};
    engine::Hook<bool()> chatHasMessages{"ChatUI.HasMessages"};
    engine::Hook<void()> openChat{"ChatUI.Open"};
    // The profile screen's seat controls: the gift screen for a seat, and muting a seat's streams.
    engine::Hook<void(SPlayer* seat, bool muted)> muteAudio{"AgoraController.MuteAudio"};
    engine::Hook<void(SPlayer* seat, bool muted)> muteVideo{"AgoraController.MuteVideo"};
    engine::Hook<void(engine::Node* parent)> openSettings{"SettingUI"};
    engine::Hook<void(engine::Node* parent, const Json& data, bool isLocalPlayer)> openProfile{"ProfileUI"};
    engine::Hook<bool()> isInviteScreenOpen{"InviteUI.IsOpen"};
    engine::Hook<void(engine::Node* parent, const Json& data)> openInviteFriends{"InviteUI"};
    engine::Hook<void(engine::Node* parent, const Json& data, int kind)> addBuddyRequest{"RequestCard"};
    engine::Hook<engine::Node*()> dashboardNode{"DashboardUI.node"};
    engine::Hook<void()> joinVoiceChannel{"AgoraController.JoinChannel"};
    engine::Hook<void()> leaveVoiceChannel{"AgoraController.LeaveChannel"};
    engine::Hook<void()> resumeLocalVideo{"AgoraController.ResumeLocalVideo"};
    engine::Hook<void(const std::string& playerId)> resumeRemoteVideo{"AgoraController.ResumeRemoteVideo"};
    engine::Hook<void(const std::string& url)> fetchTableVideo{"PlayUI.DownloadVideo"};
    engine::Hook<void(int kind)> playVoiceSFX{"PlayUI.PlayVoiceSFX"};
    engine::Hook<void()> playTableVideo{"PlayUI.PlayVideo"};
    engine::Hook<void()> showInterstitial{"AdsManager.ShowInterstitial"};
};

class PlayUI : public engine::Behaviour {
  public:
    static PlayUI* Inst;

    engine::Node* mainCam = nullptr;
    engine::InputDispatcher* gameEventSystem = nullptr;
    engine::Node* centerChip = nullptr;
    double _tableAmount = 0;
    engine::Label* tableAmountTxt = nullptr;
    engine::Label* privateTableTxt = nullptr;
    engine::Label* waitingLbl = nullptr;
    engine::Template<collectChip> _collectPrefeb;
    engine::Node* _playerParent = nullptr;
    std::vector<engine::Node*> _4userRef, _5userRef;
    std::vector<engine::Node*>* _userRef = nullptr;  // the current layout's placeholders, once chosen
    engine::Node* _4PlayersParent = nullptr;
    engine::Node* _5PlayersParent = nullptr;
    engine::Template<SPlayer> playerPrefab;
    engine::Button* backBtn = nullptr;
    std::vector<SPlayer*> playersData;
    engine::Template<CardCell> CardPrefeb;
    engine::Node* deckCardRef = nullptr;
    std::vector<engine::Node*> userCardRef;
    std::vector<engine::Node*> _4deckCardRef, _5deckCardRef;
    std::vector<engine::Node*>* deckCardsRef = nullptr;
    engine::Node* UserCardParent = nullptr;
    engine::Node* DeckcardParent = nullptr;
    engine::Node* TempCardParent = nullptr;
    // The invitation screen's template, for that screen to set; hooks.openInviteFriends opens it.
    engine::Template<> invitePrefab;
    engine::Node* chatBtnObj = nullptr;
    bool isMyTurn = false;
    bool isDistribution = false;
    engine::Node* inviteBtnObj = nullptr;
    engine::Node* giftScreenUI = nullptr;  // the gift screen, once one is attached
    std::vector<CardCell*> UserCards;
    std::vector<CardCell*> openDeckCard;
    CardList TableDeckCardList;
    std::vector<CardCell*> _TableDeckCardlist;
    engine::Label* Bet = nullptr;
    std::vector<engine::Label*> waitingLbls;
    // Announces that the turn timer of the player with this id starts; an empty id stops them all.
    engine::Signal<const std::string&, double> onTimerStart;
    std::string privateTableCode;
    std::string videoPath;
    engine::Template<> _playerPrefab;  // the table video's player view
    engine::RoutineId _roundTimerRoutine = 0;
    engine::NodeRef blast;
    // Request pop-ups by kind (0 buddy request, 1 watching invitation, 2 play request) and the
    // spots they slide to; hooks.addBuddyRequest makes them.
    std::array<engine::Template<>, 3> buddyPrefab;
    std::vector<engine::Node*> buddyReqRef;
    engine::SoundSource* voiceSFX = nullptr;
    std::vector<std::string> trackList;
    engine::Image* GiftImageRend = nullptr;

    PlayUIHooks hooks;

    // Builds the screen under `parent` (hidden until "PlayUI" is opened) and registers its events.
    static PlayUI* create(engine::Node* parent, engine::InputDispatcher* input);

    // --- screen (PlayUI.cpp) ---
    void OpenPlayUI(const std::string& name);
    void PlayDataUI();
    void OnGameLocalization(int language);
    void OnUIClick(const std::string& code);
    std::string shareText() const;
    bool isShown() const;
    // The status panel: the parent of waitingLbl.
    void showStatus(const std::string& text);
    void hideStatus();
    bool statusShown() const;

    // --- entering, seating, leaving (PlayUITable.cpp) ---
    void OnGameTable(const Json& data);
    void OnJoinTable(const Json& data);
    void OnLeaveTable(const Json& envelope);
    void OnLeaveRoom();
    void AddTablePlayerDetail(const Json& entry);
    int getSeatIndex(int si) const;
    void LeaveUser(const Json& data);
    void LeftUser(int si);
    void ResetPlayers(bool flag);
    void CleanPlay(bool resetHands);
    void ClearTableCards(std::vector<CardCell*>& list);
    void ClearPlayTable();
    SPlayer* seatBySi(int si) const;
    SPlayer* localSeat() const;
    bool hasLocalSeat() const { return localSeat() != nullptr; }
    void OpenProfile(const Json& data);
    void OpenInviteFriends(const Json& data);
    void AddBuddyRequestArrive(const Json& data, int kind);

    // --- boot and deal (PlayUIDeal.cpp) ---
    void OnCollectBootValue(const Json& data);
    void OnStartDealingCard(const Json& data);
    void CollectBootAmount(const Json& seats);
    void CollectChip(SPlayer* seat, double amount, double seconds);
    void UpdatePotValue(double amount);
    void DealingCard(const Json& entries, bool quick);
    void UserSeeCard();
    void ShowCardWithImage(CardCell* view);
    void ArrangeCard();
    void RearrangeUserCards(bool quick);

    // --- turns and the start countdown (PlayUITurn.cpp) ---
    void OnUserTurnStart(const Json& data);
    void OnRoundTimerStart(const Json& data);
    void PlayerTurn(int si, double seconds);
    void OnTimerStart(const std::string& id, double seconds) { onTimerStart(id, seconds); }
    void StartRoundTIMER(int seconds);
    bool backClickable() const;
    void setBackClickable(bool on);

    // --- cards on the table and the playable marking (PlayUICards.cpp) ---
    void DirectShowDeckCard(SPlayer* seat, const std::string& name);
    void AddCardIn4Card(SPlayer* seat, CardCell* view);
    void updateHighCardList(CARD* card);
    void SetHighCardShadow();
    void UpdateUserCards();

    // --- card play (PlayUIPlay.cpp), pickups and won hands (PlayUIHands.cpp), result (WinUI.cpp) ---
    engine::Template<> goldenBlastShower;
    TableRandom random;
    // Registers "throwCard", "setCards", "handWon" and "userWinner"; called once by create().
    void setUpCardPlay();
    void UserPickThrowCard(const std::string& name);
    void OnThrowCard(const Json& data);
    void UserThrowCard(SPlayer* seat, const std::string& name);
    void OppPlayerThrowCard(SPlayer* seat, const std::string& name);
    // A recorded voice clip: 0 a win, 1 a pickup, 2 the highest card thrown.
    void PlayVoiceSFX(int kind) { hooks.playVoiceSFX(kind); }
    void DownloadVideo(const std::string& url) { hooks.fetchTableVideo(url); }
    void playVideo() { hooks.playTableVideo(); }
    // A play was sent and its "throwCard" has not come back: the screen takes no touches.
    bool throwPending() const { return throwPending_; }
    // Gives the touches back after a throw whose answer will not come (a new table, another screen).
    void cancelPendingThrow();
    // Gifts (PlayUIGifts.cpp): registers "buyGift"; called once by create().
    void setUpGifts();
    void SendGift(const Json& data);
    void OnGiftAnimCompleted(SPlayer* seat);
    engine::Routine PlayerSetCards(Json data);
    engine::Routine PlayerHandWon(Json data);
    void WinnerDeclare(const Json& data);
    void GenerateBlastShower();
    void ClearBlastShower();

    // --- the score sheet and the last hand (PlayUIScores.cpp) ---
    TableScore tableScore;
    engine::Template<ScoreSheetUI> scoreSheetPrefab;
    // The last hand closed or picked up; empty until a hand of this game has ended.
    std::optional<LastHand> lastHand;
    engine::NodeRef lastHandPanel;
    void OpenScoreSheet();
    // Takes the hand on the table as it ends: picked up by seat `si`, or closed (si < 0: the seat
    // of the leading card leads next).
    void RecordLastHand(LastHand::End end, int si);
    void ShowLastHand();
    void HideLastHand();
    bool lastHandShown() const;

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    // The private table's code under its caption, in the player's language.
    std::string tableCodeText() const;
    engine::Routine roundTimer(int seconds);
    void registerEvents();
    // Leaving the table: its scores and last hand go with it.
    void forgetTable();
    std::string scoredTable_;
    std::vector<int> handlerIds_;
    engine::Label* inviteCaption_ = nullptr;
    int openUiSlot_ = -1;
    int languageSlot_ = -1;
    bool throwPending_ = false;
};
