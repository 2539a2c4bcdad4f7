#include "engine/audio/Audio.h"

#include <algorithm>

namespace engine {

VoiceId RecordingAudio::play(const SoundClip& clip, float volume, bool loop) {
    const VoiceId id = ++last_;
    plays.push_back({clip, volume, loop, id});
    voices_.push_back({id, clip.lengthSeconds, !loop && clip.lengthSeconds > 0});
    return id;
}

void RecordingAudio::stop(VoiceId voice) {
    stops.push_back(voice);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void RecordingAudio::setVolume(VoiceId voice, float volume) {
    for (auto& p : plays)
        if (p.voice == voice) p.volume = volume;
}

bool RecordingAudio::isPlaying(VoiceId voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void RecordingAudio::advance(double seconds) {
    for (auto& v : voices_)
        if (v.finite) v.left -= seconds;
    std::erase_if(voices_, [](const Voice& v) { return v.finite && v.left <= 0; });
}

}  // namespace engine
