#pragma once
// Small sound synthesis for our own effects: tones with envelopes, filtered noise, mixing, and
// writing 16-bit mono WAV files that SDL_mixer reads.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SoundSynth {
  public:
    static constexpr int kRate = 22050;

    explicit SoundSynth(double seconds);
    // A sine at `hz` starting at `at` seconds for `length`, struck and decaying exponentially.
    void tone(double at, double length, double hz, double volume, double decayPerSecond = 6,
              double attack = 0.004);
    // A pitch glide from hz0 to hz1.
    void glide(double at, double length, double hz0, double hz1, double volume, double decayPerSecond = 4);
    // Noise, made brighter (brightness near 1) or duller (near 0), decaying.
    void noise(double at, double length, double volume, double brightness, double decayPerSecond = 30);
    // Scales the whole buffer so its peak is `peak` (0..1).
    void normalize(double peak);
    // Writes the samples; the file is written next to the target and renamed.
    bool writeWav(const std::string& path) const;
    const std::vector<float>& samples() const { return samples_; }

  private:
    std::vector<float> samples_;
    uint32_t seed_ = 0x1234567u;
};

}  // namespace engine
