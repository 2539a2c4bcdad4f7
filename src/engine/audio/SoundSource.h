#pragma once
// A node's sound: one clip played from the start, stopped, muted (a muted source keeps
// playing silently, as the music does).

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/Node.h"

namespace engine {

class SoundSource : public Component {
  public:
    const SoundClip& clip() const { return clip_; }
    void setClip(SoundClip c) { clip_ = std::move(c); }
    // Plays the clip from its start (stopping what this source was playing).
    void play();
    void playOneShot(const SoundClip& clip);
    void stop();
    bool isPlaying() const;
    bool mute() const { return mute_; }
    void setMute(bool on);
    float volume() const { return volume_; }
    void setVolume(float v);
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }
    // Times play() was called, for tests.
    int playCount() const { return plays_; }

    // Extra clips of the source's owner (a card's deal and throw sounds).
    std::vector<SoundClip> clips;

  protected:
    void onDestroy() override { stop(); }

  private:
    AudioOutput* output() const;
    float effectiveVolume() const { return mute_ ? 0.f : volume_; }
    SoundClip clip_;
    VoiceId voice_ = 0;
    bool mute_ = false;
    bool loop_ = false;
    float volume_ = 1;
    int plays_ = 0;
};

}  // namespace engine
