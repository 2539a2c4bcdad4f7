#pragma once
// The table's decorative components: they act by themselves once placed on a node.
//   BlastAudio       the celebration effect's sounds: one random clip 1.25 s after it starts, then every 2.5 s
//   fishEyeView      shrinks its node towards 0.8 of its size as it moves 40 units away from `center`
//   CustomizeRotate  turns its node about the flagged axes at speed × 100 degrees per second
//   DestroyPanSplit  destroys the object of any two-dimensional body that starts touching it
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/scene/Body2D.h"
#include "engine/scene/Node.h"

namespace engine {
class SoundSource;
}

class BlastAudio : public engine::Behaviour {
  public:
    static constexpr double kFirstDelaySeconds = 1.25;
    static constexpr double kIntervalSeconds = 2.5;
    engine::SoundSource* mainSFX = nullptr;
    std::vector<engine::SoundClip> blastClips;

  protected:
    void start() override;

  private:
    void playOne();
};

class fishEyeView : public engine::Behaviour {
  public:
    engine::Node* center = nullptr;
    engine::SoundSource* audioSource = nullptr;  // the element's own, taken when created
    engine::Vec2 rect{};                         // the element's own rectangle, taken when created
    // 1 − 0.2 × min(distance / 40, 1), the distance rounded to two decimals.
    static float scaleFor(float distance);

  protected:
    void awake() override;
    void update(double dt) override;
};

class CustomizeRotate : public engine::Behaviour {
  public:
    engine::Vec3 angle{};
    bool isXAxis = false;
    bool isYAxis = true;
    bool isZAxis = false;
    float speed = 1;

  protected:
    void start() override;
    void update(double dt) override;
};

class DestroyPanSplit : public engine::Behaviour {
  protected:
    void update(double dt) override;

  private:
    engine::Contacts2D contacts_;
};

// The celebration's moving parts, under the shower: turning rays, stars that shrink away from
// their centre, and falling confetti that a floor body removes.
void addCelebrationPieces(engine::Node* shower);
