#pragma once
// Sound output. Sound sources ask the output to play clips; the desktop renderer installs an
// output on SDL_mixer, headless runs keep the recording one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound by name: assets/<name>.wav or .ogg (or a file path when it has a folder and an extension).
struct SoundClip {
    std::string name;
    double lengthSeconds = 0;  // 0 when unknown
    bool empty() const { return name.empty(); }
    friend bool operator==(const SoundClip&, const SoundClip&) = default;
};

using VoiceId = std::uint64_t;

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual VoiceId play(const SoundClip& clip, float volume, bool loop) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual bool isPlaying(VoiceId voice) const = 0;
};

// Remembers what was played; a voice plays for its clip's length (forever when unknown or
// looping) on the clock it is given through advance().
class RecordingAudio : public AudioOutput {
  public:
    struct Play {
        SoundClip clip;
        float volume;
        bool loop;
        VoiceId voice;
    };
    VoiceId play(const SoundClip& clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    bool isPlaying(VoiceId voice) const override;
    void advance(double seconds);

    std::vector<Play> plays;
    std::vector<VoiceId> stops;

  private:
    struct Voice {
        VoiceId id;
        double left;
        bool finite;  // false: until stopped
    };
    std::vector<Voice> voices_;
    VoiceId last_ = 0;
};

}  // namespace engine
