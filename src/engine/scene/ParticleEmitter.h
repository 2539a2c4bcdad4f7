#pragma once
// A simple particle effect: emit(n) starts n particles at the node's origin that fly outwards,
// fall with gravity and fade over their lifetime. The renderer draws live particles in the
// node's local space. play() also emits continuously at ratePerSecond.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 8;
    Color color;
};

class ParticleEmitter : public Component {
  public:
    void emit(int count);
    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    void clear() { particles_.clear(); }
    const std::vector<Particle>& particles() const { return particles_; }
    std::uint64_t emittedTotal() const { return emitted_; }

    float lifetime = 1.0f;
    float speed = 300.0f;
    float gravity = -400.0f;
    float particleSize = 10.0f;
    float ratePerSecond = 20.0f;
    int maxParticles = 1000;
    Color startColor = Color::white();
    SpriteRef sprite;

  protected:
    void update(double dt) override;
    bool wantsUpdate() const override { return true; }

  private:
    std::vector<Particle> particles_;
    std::mt19937 rng_{12345};
    bool playing_ = false;
    double carry_ = 0;
    std::uint64_t emitted_ = 0;
};

}  // namespace engine
