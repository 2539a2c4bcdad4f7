#pragma once
// One seat at the table: picture (or live video), name, chips, card count, dealer mark, the turn
// ring with its glow, and what the client knows of the seat's hand.
#include <string>

#include "engine/core/Signal.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/time/Routine.h"
#include "model/PlayerDetail.h"
#include "table/TableUserData.h"

namespace engine {
class GroupOpacity;
class Image;
class Label;
class ParticleEmitter;
class SoundSource;
}  // namespace engine
class IMGLoader;

class SPlayer : public engine::Behaviour {
  public:
    // Template parts.
    engine::GroupOpacity* _userBG = nullptr;
    engine::Node* videoSurface = nullptr;
    engine::Node* winGlow = nullptr;
    engine::ParticleEmitter* chipsBlast = nullptr;
    IMGLoader* profilePic = nullptr;
    engine::Image* dealerTag = nullptr;
    engine::Image* turnIndicator = nullptr;
    engine::Node* chipsObj = nullptr;
    engine::Node* bidSelectObj = nullptr;
    engine::Label* playerCardCountTxt = nullptr;
    engine::Label* playerNameTxt = nullptr;
    engine::Label* playerChipTxt = nullptr;
    engine::Label* CameraText = nullptr;
    engine::SoundSource* _playerSFX = nullptr;
    engine::Image* GiftImage = nullptr;
    // The turn's seconds inside the ring; the mark of the seat whose card holds the pile; a
    // gone-out seat's place ("1st", "2nd" ...).
    engine::Label* turnSecondsTxt = nullptr;
    engine::Node* pileMark = nullptr;
    engine::Label* placeTxt = nullptr;

    PlayerDetail _player;
    TableUserData userInfo;
    int posSeatIndex = 0;
    bool isActive = false;
    bool isTurn = false;
    bool _isAudioMute = false;
    bool _isVideoMute = false;
    std::string CameraTimer;
    double CameraOnTimeSpan = 0;  // seconds of camera pause left

    // The seat template; the view starts at scale 0.9.
    static engine::Template<SPlayer> makeTemplate();

    bool isLocalUser() const;

    void ShowPlayerChip();
    void UpdateCardCount();
    void ImageUpdate();
    void Clear_ResetPlayer(bool flag);
    void ResetPlayerBidandDealer();
    void showChipsAnim();
    void OnProfileViewClick();

    // Camera pause countdown, started by the profile screen after a video toggle.
    void ShowCameraTimer();
    void StartCameraOnTimer(double seconds);
    void UpdateCameraOnTimer();

    // Turn timer: the ring fills over the turn and pulses red-blue past 70 %.
    void OnTimerStart(const std::string& id, double seconds);
    void EnableTimer(bool on);
    engine::Routine TurnTimer(double seconds);

    // The ring's fill while a turn timer runs; for tests and the renderer.
    float turnFill() const;

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    // The generated avatar's colour of a player seated here: distinct from the other seats'.
    int avatarColourAtTable(const std::string& playerId) const;
    void writeCameraText();
    void showSecondsLeft(double seconds);
    engine::Signal<const std::string&, double>::Id timerSlot_ = 0;
    bool timerConnected_ = false;
    engine::RoutineId turnRoutine_ = 0;
};
