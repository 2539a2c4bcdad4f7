/*
 * Stands in for a sound device by keeping books: clips become voices that run down as advance() is
 * called, streams become a frame count and a peak. Voices and the play log are used without a
 * lock, while the stream calls take streamMutex_, since samples may be pushed from another thread.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

// Ids start at 1, which leaves 0 free to mean no voice. A 1.5 s clip is gone after two advances of
// 1.0 s; a looping clip, or one of length 0, stays until stop().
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

// Changes the logged play itself, so plays shows a voice's latest volume, not its starting one.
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

StreamId RecordingAudio::openStream() {
    std::lock_guard lock(streamMutex_);
    StreamId id = ++lastStream_;
    streams_[id] = {};
    return id;
}

void RecordingAudio::pushStream(StreamId stream, const std::int16_t* samples, std::size_t frames) {
    std::lock_guard lock(streamMutex_);
    auto it = streams_.find(stream);
    if (it == streams_.end() || !it->second.open) return;
    int loudest = 0;
    // Widened to int before abs, so -32768 gives 32768. A loudest sample of 16384 at volume 0.5
    // makes a peak of 0.25.
    for (std::size_t i = 0; i < frames * kStreamChannels; ++i) loudest = std::max(loudest, std::abs(int(samples[i])));
    it->second.frames += frames;
    it->second.peak = std::max(it->second.peak, it->second.volume * float(loudest) / 32768.f);
}

void RecordingAudio::setStreamVolume(StreamId stream, float volume) {
    std::lock_guard lock(streamMutex_);
    if (auto it = streams_.find(stream); it != streams_.end()) it->second.volume = std::clamp(volume, 0.f, 1.f);
}

void RecordingAudio::closeStream(StreamId stream) {
    std::lock_guard lock(streamMutex_);
    // The record stays for stream() to read; later pushes are dropped.
    if (auto it = streams_.find(stream); it != streams_.end()) it->second.open = false;
}

RecordingAudio::StreamRecord RecordingAudio::stream(StreamId id) const {
    std::lock_guard lock(streamMutex_);
    auto it = streams_.find(id);
    return it == streams_.end() ? StreamRecord{0, 0, 0, false} : it->second;
}

void RecordingAudio::resetStreamPeaks() {
    std::lock_guard lock(streamMutex_);
    for (auto& [id, s] : streams_) s.peak = 0;
}

}  // namespace engine
