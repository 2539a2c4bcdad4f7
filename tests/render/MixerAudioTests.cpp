// The SDL_mixer sound output on SDL's dummy audio driver (real mixing, no sound card needed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/render/MixerAudio.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A mono 16-bit tone of the given length.
void writeTone(const fs::path& path, double seconds) {
    const int rate = 22050;
    const int n = int(seconds * rate);
    std::ofstream f(path, std::ios::binary);
    // The values go out in the host's byte order, and a WAV file is little-endian, so this writer
    // relies on a little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size counts everything after its own field: 36 header bytes plus two per sample.
    // For 0.15 s, n is 3307, the data 6614 bytes and this field 6650.
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    f.write("data", 4);
    u32(n * 2);
    // The cast through int16_t keeps the sign bits of negative samples; converting a negative
    // double straight to an unsigned type is undefined.
    for (int i = 0; i < n; ++i) u16(uint16_t(int16_t(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

class MixerAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL reads the driver name when audio is opened, so this must precede the MixerAudio that
        // each test builds in its body.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("mixer-test-" + std::to_string(::getpid()));
        fs::create_directories(dir / "sfx");
        writeTone(dir / "sfx" / "short.wav", 0.15);
        writeTone(dir / "sfx" / "long.wav", 5.0);
    }
    // Each test's MixerAudio is local to its body, so it is destroyed before its clips are
    // deleted.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Polls every 10 ms, so 3.0 seconds gives up to 300 tries, and checks once more after the last
// sleep.
bool waitUntil(const std::function<bool()>& cond, double seconds) {
    for (int i = 0; i < int(seconds * 100); ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cond();
}

}  // namespace

TEST_F(MixerAudioTest, PlaysStopsAndEndsVoicesOnTheirOwnChannels) {
    MixerAudio audio(dir.string());
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.resolve("sfx/short"), (dir / "sfx" / "short.wav").string());
    EXPECT_EQ(audio.resolve("file://" + (dir / "sfx" / "long.wav").string()),
              (dir / "sfx" / "long.wav").string());
    EXPECT_EQ(audio.resolve("sfx/none"), "");

    VoiceId music = audio.play({"sfx/long"}, 1.f, true);
    VoiceId click = audio.play({"sfx/short"}, 0.5f, false);
    EXPECT_NE(music, click);
    EXPECT_TRUE(audio.isPlaying(music));
    EXPECT_TRUE(audio.isPlaying(click));
    // A one-shot ends by itself; its channel's next voice is a different one.
    EXPECT_TRUE(waitUntil([&] { return !audio.isPlaying(click); }, 3.0));
    VoiceId again = audio.play({"sfx/short"}, 1.f, false);
    EXPECT_TRUE(audio.isPlaying(again));
    EXPECT_FALSE(audio.isPlaying(click));
    // A muted source keeps playing silently; stopping ends it.
    audio.setVolume(music, 0.f);
    EXPECT_TRUE(audio.isPlaying(music));
    audio.stop(music);
    EXPECT_FALSE(audio.isPlaying(music));
    audio.stop(music);  // twice is harmless
    // Three plays used two files: the second play of the short clip adds nothing to the count, and
    // ended or stopped voices leave their clips loaded.
    EXPECT_EQ(audio.loadedClipCount(), 2);
}

TEST_F(MixerAudioTest, AMissingClipIsSilentAndNotRetried) {
    MixerAudio audio(dir.string());
    ASSERT_TRUE(audio.hasDevice());
    fs::path broken = dir / "sfx" / "broken.wav";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // play looks for them.
    std::ofstream(broken) << "not a wave file";
    VoiceId v = audio.play({"sfx/broken"}, 1.f, false);
    EXPECT_FALSE(audio.isPlaying(v));
    EXPECT_FALSE(audio.isPlaying(audio.play({"sfx/nothing-here"}, 1.f, false)));
    EXPECT_FALSE(audio.isPlaying(audio.play({}, 1.f, false)));
    // Neither the undecodable file, the absent one nor the empty name counts as loaded.
    EXPECT_EQ(audio.loadedClipCount(), 0);
}

TEST_F(MixerAudioTest, EverySoundTheGameNamesIsInTheAssetsAndPlays) {
    MixerAudio audio(CARDGAME_ASSET_DIR);
    ASSERT_TRUE(audio.hasDevice());
    // The global effects by index, the cards' deal and throw clips, the background music.
    for (const char* name : {"sfx/button", "sfx/boot", "sfx/wheel", "sfx/pickup", "sfx/result", "sfx/cardDeal",
                             "sfx/cardThrow", "music/background"}) {
        ASSERT_FALSE(audio.resolve(name).empty()) << name << " (cardgame-sounds writes it)";
        VoiceId v = audio.play({name}, 1.f, false);
        EXPECT_TRUE(audio.isPlaying(v)) << name;
        audio.stop(v);
    }
    // The eight names are distinct, and stopping a voice does not unload its clip.
    EXPECT_EQ(audio.loadedClipCount(), 8);
}
