#pragma once
// The profile screen: one player's name, chips, games played and won, and picture, in two
// layouts: the player's own (name and picture editing, avatars) and another player's at the
// table (buddy, report, gift, chat, mute audio and video). Made as a child of the screen that
// asked for it; destroys itself 0.5 s after closing starts.
//
// Decisions:
// - The table's gift, chat and voice controls are reached through hooks the composition root
//   wires to the table's entry points; only the seat view's own flags are read directly.
// - A new picture is checked before it is sent: it must decode as PNG or JPEG within the size
//   caps, and its PNG form must fit the upload cap; otherwise a toast says why and nothing is sent.
#include <cstdint>
#include <functional>
#include <string>

#include "core/GS.h"
#include "engine/core/Hook.h"
#include "engine/io/WebClient.h"
#include "engine/scene/Widgets.h"
#include "profile/IMGLoader.h"

class SPlayer;

class ProfileUI : public engine::Behaviour {
  public:
    static ProfileUI* Inst;
    enum class Layout { Own = 0, Other = 1 };
    static constexpr int kPictureSide = 512;
    static constexpr std::uint64_t kUploadMaxBytes = 2ull << 20;
    static constexpr const char* kSupportMail = "support@cardgame.example";

    // The template: builds the layout under the parent; Init fills it and opens it.
    static ProfileUI* Create(engine::Node* parent, Layout layout);
    // "UMP", "changeProfile" and "audioDepositChips", registered once for the run.
    static void RegisterEvents(GS& gs);

    // Entry points of other screens, wired by the composition root.
    static engine::Hook<SPlayer*(const std::string& playerId)> findSeat;
    static engine::Hook<bool()> isPrivateTable;
    static engine::Hook<void(int seatIndex)> openGift;
    static engine::Hook<void()> openChat;
    static engine::Hook<void(SPlayer* seat, bool muted)> muteAudio;
    static engine::Hook<void(SPlayer* seat, bool muted)> muteVideo;
    static engine::Hook<void()> showInterstitial;
    // The phone's pickers: "camera" or "gallery"; the callback gets a picture file path, or "".
    static engine::Hook<void(const std::string& source, std::function<void(const std::string& path)> done)>
        pickPicture;
    // The draw of the advert chance, 0..99; tests replace it.
    static std::function<int()> advertDraw;

    Layout layout = Layout::Own;
    std::string _id;
    std::string userName;
    double partner_gamePlayed = 0;
    double partner_gameWon = 0;
    SPlayer* _player = nullptr;
    LocalizationData _localData;

    engine::GroupOpacity* _blurBG = nullptr;
    engine::Node* popUp = nullptr;
    engine::Node* topRef = nullptr;
    engine::Node* bottomRef = nullptr;
    engine::Label* txt_ProfileName = nullptr;
    engine::Label* txt_ProfileChips = nullptr;
    engine::Label* partner_gamesPlay_txt = nullptr;
    engine::Label* partner_gamesWon_txt = nullptr;
    IMGLoader* profileImg = nullptr;
    engine::Image* sampleProfilePic = nullptr;
    engine::Node* btnEditProfile = nullptr;
    engine::Node* editNameBtn = nullptr;
    engine::Node* saveBtn = nullptr;
    engine::TextField* nameField = nullptr;
    engine::Node* profileSelectionRect = nullptr;
    engine::Node* addBuddyObj = nullptr;
    engine::Node* removeBuddyObj = nullptr;
    engine::Node* reportUI = nullptr;
    engine::Node* giftController = nullptr;
    engine::Node* VideoController = nullptr;
    engine::Node* AudioOnObj = nullptr;
    engine::Node* VideoOnObj = nullptr;
    engine::ParticleEmitter* _coinDeductParticle = nullptr;
    engine::Node* uploadProgress = nullptr;
    engine::Image* uploadProgressFill = nullptr;

    void Init(const Json& data);
    void OpenProfileScreen(bool open);
    void SaveName();
    void DeductCoinAnimation();
    bool isLocalPlayer() const;
    void OnUIBtnClick(const std::string& code);
    void OnReportUIBtnClick(const std::string& code);
    void OnProfileOptionBtnClick(const std::string& code);
    // Shows GS's own picture (after an avatar was chosen or taken back).
    void ShowOwnPicture();
    // A picture file the picker answered with ("" when cancelled).
    void OnPicturePicked(const std::string& path);
    // The mail link of a report with that subject word.
    std::string reportLink(const std::string& subjectWord) const;
    // The picture address in an upload answer: "<pre>" markers removed, then JSON "image".
    static std::string imageFromUploadAnswer(const std::string& body);

  protected:
    void awake() override;
    void onDestroy() override;
    void update(double dt) override;

  private:
    void localize();
    engine::Routine upload(std::string pngBytes);
    engine::WebOp uploadOp_;
};
