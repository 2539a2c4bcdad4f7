#pragma once
// The result screen over the table: a row for every winner, the picture of the player left with
// cards, a headline, a coin burst for a local win and the countdown to the next game. Made from
// GS::winPrefeb by PlayUI::WinnerDeclare for each "userWinner"; destroys itself when closed.
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/time/Routine.h"
#include "net/Json.h"

namespace engine {
class GroupOpacity;
class Label;
class ParticleEmitter;
class SoundSource;
}  // namespace engine
class IMGLoader;

// One winner: picture, name and chips won.
class WinnerRend : public engine::Component {
  public:
    IMGLoader* profileIMage = nullptr;
    engine::Label* playerName = nullptr;
    engine::Label* chipsText = nullptr;

    static engine::Template<WinnerRend> makeTemplate();
    void Init(const Json& entry, bool isLoadNew);
};

class WinUI : public engine::Behaviour {
  public:
    static WinUI* Inst;

    engine::GroupOpacity* UI = nullptr;
    engine::Node* loserObj = nullptr;
    engine::Node* winLbl = nullptr;
    engine::Node* gameOverLbl = nullptr;
    IMGLoader* loserPic = nullptr;
    std::vector<engine::SoundClip> globalClips;
    engine::SoundSource* globalSFX = nullptr;
    engine::Template<WinnerRend> render;
    engine::Node* container = nullptr;
    bool isPractice = false;
    engine::ParticleEmitter* coinParticalSys = nullptr;
    engine::Label* countDownTxt = nullptr;

    static engine::Template<WinUI> makeTemplate();

    void OpenWinUI(const Json& data);
    engine::Routine TimerStart(int seconds);
    void EmitCoins();
    void changeAlpha(float value);
    void OnUIClick(const std::string& code);
    // Closing by a button or the countdown; the celebration goes with the screen.
    void Close();

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};
