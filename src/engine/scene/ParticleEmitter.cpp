/*
 * Spawns particles into one vector, then on each update moves, fades and removes them. While
 * playing, update() emits first, so new particles take their first step in the same frame.
 */
#include "engine/scene/ParticleEmitter.h"

#include <cmath>

namespace engine {

void ParticleEmitter::emit(int count) {
    std::uniform_real_distribution<float> angle(0.f, 6.2831853f), spread(0.5f, 1.f), life(0.7f, 1.f);
    for (int i = 0; i < count; ++i) {
        ++emitted_;
        // Over the cap a particle is dropped but still counted in emitted_.
        if (static_cast<int>(particles_.size()) >= maxParticles) continue;
        float a = angle(rng_), v = speed * spread(rng_);
        particles_.push_back({Vec3{}, Vec3{std::cos(a) * v, std::sin(a) * v, 0}, 0, lifetime * life(rng_),
                              particleSize, startColor});
    }
}

void ParticleEmitter::update(double dt) {
    const float d = static_cast<float>(dt);
    if (playing_) {
        carry_ += dt * ratePerSecond;
        int n = static_cast<int>(carry_);
        // The fraction carries over: at 20 per second and 0.02 s steps, carry_ grows by 0.4 and
        // the third step emits one, keeping 0.2.
        carry_ -= n;
        emit(n);
    }
    for (auto& p : particles_) {
        p.age += d;
        p.velocity.y += gravity * d;
        p.position = p.position + p.velocity * d;
        p.color.a = startColor.a * clamp01(1 - p.age / p.lifetime);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

}  // namespace engine
