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
class Image;
class Label;
class ParticleEmitter;
class SoundSource;
}  // namespace engine
class IMGLoader;

// One winner: placing medal, picture, name and the chips won, signed ("+134") beside a chip.
class WinnerRend : public engine::Component {
  public:
    IMGLoader* profileIMage = nullptr;
    engine::Label* playerName = nullptr;
    engine::Label* chipsText = nullptr;
    engine::Image* medal = nullptr;
    engine::Label* placeTxt = nullptr;
    // The gold frame of the local player's own row.
    engine::Node* ownHighlight = nullptr;

    static engine::Template<WinnerRend> makeTemplate();
    void Init(const Json& entry, bool isLoadNew);
    // Place 1, 2, 3 wear gold, silver and bronze; later places show their number alone.
    void SetPlace(int place);
    void SetOwn(bool own);
};

// A chip change as the result shows it: "+134", "−1.5K", "0".
std::string signedChips(double change);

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
    // The player left with cards: his name, and the gold frame when it is the local player.
    engine::Label* loserName = nullptr;
    engine::Node* loserHighlight = nullptr;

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
