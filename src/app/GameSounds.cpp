// Writes the game's own sound effects and music loop into the assets folder:
//   cardgame-sounds [asset folder]   (default: the source tree's assets/)
// The files are committed; run this again after changing a recipe.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/SoundSynth.h"

using engine::SoundSynth;

namespace {

struct Recipe {
    const char* name;  // clip name: assets/<name>.wav
    double seconds;
    std::function<void(SoundSynth&)> make;
    double peak;
};

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> r = {
        {"sfx/button", 0.08,
         [](SoundSynth& s) { s.tone(0, 0.08, 1250, 0.8, 60), s.noise(0, 0.02, 0.3, 0.9, 200); }, 0.6},
        // The turn's start and the boot: a rising two-note chime.
        {"sfx/boot", 0.5,
         [](SoundSynth& s) { s.tone(0, 0.3, 880, 0.6, 9), s.tone(0.12, 0.38, 1318.5, 0.6, 8); }, 0.7},
        // The bonus wheel: ticks slowing down.
        {"sfx/wheel", 1.2,
         [](SoundSynth& s) {
             double t = 0, gap = 0.04;
             while (t < 1.15)
                 s.tone(t, 0.03, 2000, 0.5, 120), s.noise(t, 0.01, 0.3, 0.8, 300), t += gap, gap *= 1.12;
         },
         0.6},
        // Cards picked up: a falling sweep over a soft rustle.
        {"sfx/pickup", 0.4,
         [](SoundSynth& s) { s.glide(0, 0.35, 700, 250, 0.5, 5), s.noise(0, 0.35, 0.4, 0.5, 8); }, 0.6},
        // The result: a major arpeggio.
        {"sfx/result", 0.9,
         [](SoundSynth& s) {
             const double notes[] = {523.25, 659.25, 783.99, 1046.5};
             for (int i = 0; i < 4; ++i) s.tone(0.12 * i, 0.9 - 0.12 * i, notes[i], 0.5, 4);
         },
         0.7},
        // The celebration's bursts: a bright pop with crackle, and a lower thump with a sparkle.
        {"sfx/blast1", 0.6,
         [](SoundSynth& s) { s.noise(0, 0.6, 0.9, 0.85, 9), s.glide(0, 0.25, 1400, 500, 0.4, 10); }, 0.6},
        {"sfx/blast2", 0.7,
         [](SoundSynth& s) { s.tone(0, 0.3, 110, 0.7, 12), s.noise(0.05, 0.6, 0.6, 0.95, 7); }, 0.6},
        // One card dealt: a short bright flick; one card thrown: a duller slap.
        {"sfx/cardDeal", 0.07, [](SoundSynth& s) { s.noise(0, 0.07, 0.8, 0.9, 70); }, 0.5},
        {"sfx/cardThrow", 0.12,
         [](SoundSynth& s) { s.noise(0, 0.12, 0.9, 0.4, 45), s.tone(0, 0.05, 180, 0.4, 60); }, 0.6},
        // Background music: a quiet 8-second loop of four chords with a plucked melody.
        {"music/background", 8.0,
         [](SoundSynth& s) {
             const double chords[4][3] = {{261.63, 329.63, 392.0},
                                          {220.0, 261.63, 329.63},
                                          {174.61, 220.0, 261.63},
                                          {196.0, 246.94, 293.66}};
             const double melody[16] = {523.25, 0,     659.25, 587.33, 523.25, 0, 440.0, 0,
                                        349.23, 440.0, 523.25, 0,      493.88, 0, 392.0, 0};
             for (int c = 0; c < 4; ++c)
                 for (double hz : chords[c]) s.tone(2.0 * c, 2.0, hz, 0.18, 0.8, 0.15);
             for (int i = 0; i < 16; ++i)
                 if (melody[i] > 0) s.tone(0.5 * i, 0.5, melody[i], 0.22, 5);
         },
         0.35},
    };
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir = argc > 1 ? argv[1] : CARDGAME_ASSET_DIR;
    int failed = 0;
    for (const auto& r : recipes()) {
        SoundSynth s(r.seconds);
        r.make(s);
        s.normalize(r.peak);
        std::filesystem::path file = dir / (std::string(r.name) + ".wav");
        std::filesystem::create_directories(file.parent_path());
        if (s.writeWav(file.string())) {
            std::printf("%s\n", file.string().c_str());
        } else {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
