/*
 * Builds short mono sounds in a float buffer of fixed length and saves them as WAV. tone(),
 * glide() and noise() add to what is already there, so calls mix and can overlap in time; whatever
 * runs past the end is cut off. Sums may exceed 1, so normalize() belongs after the last addition
 * and before writeWav(), which clips.
 */
#include "engine/render/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace engine {

SoundSynth::SoundSynth(double seconds) : samples_(size_t(std::max(0.0, seconds) * kRate), 0.f) {}

void SoundSynth::tone(double at, double length, double hz, double volume, double decayPerSecond,
                      double attack) {
    // Times become sample indexes, so `at` and `length` must not be negative.
    size_t start = size_t(at * kRate), n = size_t(length * kRate);
    for (size_t i = 0; i < n && start + i < samples_.size(); ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / attack) * std::exp(-decayPerSecond * t);
        // Fades over the last 0.01 s, about 220 samples.
        double tail = std::min(1.0, double(n - i) / (0.01 * kRate));  // no click at the end
        samples_[start + i] += float(volume * env * tail * std::sin(2 * M_PI * hz * t));
    }
}

void SoundSynth::glide(double at, double length, double hz0, double hz1, double volume,
                       double decayPerSecond) {
    size_t start = size_t(at * kRate), n = size_t(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < n && start + i < samples_.size(); ++i) {
        double t = double(i) / kRate, k = double(i) / double(n);
        // Phase is summed up step by step because the pitch changes: sin(2π·hz·t) with a moving hz
        // would sweep too far.
        phase += 2 * M_PI * (hz0 + (hz1 - hz0) * k) / kRate;
        // The last factor stays at 1 until k passes 0.95, then falls to 0 over the final
        // twentieth.
        double env = std::min(1.0, t / 0.005) * std::exp(-decayPerSecond * t) * std::min(1.0, (1 - k) * 20);
        samples_[start + i] += float(volume * env * std::sin(phase));
    }
}

void SoundSynth::noise(double at, double length, double volume, double brightness, double decayPerSecond) {
    size_t start = size_t(at * kRate), n = size_t(length * kRate);
    double low = 0, prev = 0;
    // Weight of the low-pass's memory: brightness 1 gives 0, so the noise passes unfiltered. The
    // limit of 0.98 keeps some new noise coming in at brightness 0.
    const double a = std::clamp(1.0 - brightness, 0.0, 0.98);
    for (size_t i = 0; i < n && start + i < samples_.size(); ++i) {
        seed_ = seed_ * 1664525u + 1013904223u;  // a fixed generator: the files come out the same every time
        double white = double(seed_ >> 8) / double(1u << 24) * 2 - 1;
        low = a * low + (1 - a) * white;
        double bright = low - prev * brightness;  // a first difference lifts the highs
        prev = low;
        double t = double(i) / kRate;
        double env = std::min(1.0, t / 0.002) * std::exp(-decayPerSecond * t);
        samples_[start + i] += float(volume * env * bright);
    }
}

void SoundSynth::normalize(double peak) {
    float m = 0;
    for (float s : samples_) m = std::max(m, std::fabs(s));
    // A silent or empty buffer has no peak to divide by.
    if (m <= 0) return;
    float k = float(peak) / m;
    for (float& s : samples_) s *= k;
}

bool SoundSynth::writeWav(const std::string& path) const {
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        if (!f) return false;
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        uint32_t bytes = uint32_t(samples_.size() * 2);
        f.write("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes of the 44-byte header: 500 samples take
        // 1000 bytes and give 1036.
        u32(36 + bytes);
        f.write("WAVEfmt ", 8);
        u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
        f.write("data", 4);
        u32(bytes);
        for (float s : samples_) u16(uint16_t(int16_t(std::lround(std::clamp(s, -1.f, 1.f) * 32767))));
        if (!f) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace engine
