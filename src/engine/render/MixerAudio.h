#pragma once
// The desktop's sound output on SDL_mixer. Clips load once and stay cached; every play takes a
// mixer channel, and a voice id names that play (a channel reused later belongs to a new voice).
// Without an audio device it stays silent and times voices by their clip length.
#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine {

class MixerAudio : public AudioOutput {
  public:
    // assetDir: where named clips live (assets/<name>.wav or .ogg).
    explicit MixerAudio(std::string assetDir);
    ~MixerAudio() override;

    VoiceId play(const SoundClip& clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    bool isPlaying(VoiceId voice) const override;
    // Streams are mixed over the channels in SDL's audio callback, from a queue per stream.
    StreamId openStream() override;
    void pushStream(StreamId stream, const std::int16_t* samples, std::size_t frames) override;
    void setStreamVolume(StreamId stream, float volume) override;
    void closeStream(StreamId stream) override;

    // False when no audio device could be opened (plays are then silent).
    bool hasDevice() const;
    // The file a clip name resolves to, or "" when there is none.
    std::string resolve(const std::string& name) const;
    int loadedClipCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
