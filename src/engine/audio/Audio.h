#pragma once
// Sound output. Sound sources ask the output to play clips; the desktop renderer installs an
// output on SDL_mixer, headless runs keep the recording one.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
using StreamId = std::uint64_t;

// Streamed sound (a video's track, a call's voices) is 16-bit interleaved stereo at this rate.
inline constexpr int kStreamRate = 44100;
inline constexpr int kStreamChannels = 2;

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual VoiceId play(const SoundClip& clip, float volume, bool loop) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual bool isPlaying(VoiceId voice) const = 0;

    // Streams: opened and closed on the main thread; pushStream may come from a decoder's thread
    // (it is the one call of this class that is thread-safe). Frames are sample pairs.
    virtual StreamId openStream() = 0;
    virtual void pushStream(StreamId stream, const std::int16_t* samples, std::size_t frames) = 0;
    virtual void setStreamVolume(StreamId stream, float volume) = 0;
    virtual void closeStream(StreamId stream) = 0;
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

    StreamId openStream() override;
    void pushStream(StreamId stream, const std::int16_t* samples, std::size_t frames) override;
    void setStreamVolume(StreamId stream, float volume) override;
    void closeStream(StreamId stream) override;
    // What a stream received so far: frames, and the loudest sample after its volume (0..1).
    struct StreamRecord {
        std::size_t frames = 0;
        float peak = 0;
        float volume = 1;
        bool open = true;
    };
    StreamRecord stream(StreamId id) const;
    // Forgets the loudest sample so far of every stream (to measure a later stretch).
    void resetStreamPeaks();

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
    mutable std::mutex streamMutex_;
    std::map<StreamId, StreamRecord> streams_;
    StreamId lastStream_ = 0;
};

}  // namespace engine
