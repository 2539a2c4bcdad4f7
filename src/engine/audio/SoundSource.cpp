/*
 * Turns a node's sound settings into calls on the audio output of its scene's engine, or of the
 * current engine when there is no scene. voice_ holds the last voice play() started, 0 for none,
 * and stopping, muting and volume changes act through it.
 */
#include "engine/audio/SoundSource.h"

#include "engine/Engine.h"

namespace engine {

AudioOutput* SoundSource::output() const {
    Scene* s = node() ? node()->scene() : nullptr;
    Engine* e = s ? s->engine() : Engine::current();
    return e ? &e->audio() : nullptr;
}

void SoundSource::play() {
    ++plays_;
    AudioOutput* out = output();
    if (!out || clip_.empty()) return;
    if (voice_) out->stop(voice_);
    voice_ = out->play(clip_, effectiveVolume(), loop_);
}

// The voice id is not kept, so stop() and later mute or volume changes do not reach this sound.
void SoundSource::playOneShot(const SoundClip& clip) {
    ++plays_;
    if (AudioOutput* out = output(); out && !clip.empty()) out->play(clip, effectiveVolume(), false);
}

void SoundSource::stop() {
    if (AudioOutput* out = output(); out && voice_) out->stop(voice_);
    voice_ = 0;
}

bool SoundSource::isPlaying() const {
    AudioOutput* out = output();
    return out && voice_ && out->isPlaying(voice_);
}

void SoundSource::setMute(bool on) {
    mute_ = on;
    if (AudioOutput* out = output(); out && voice_) out->setVolume(voice_, effectiveVolume());
}

void SoundSource::setVolume(float v) {
    volume_ = clamp01(v);
    if (AudioOutput* out = output(); out && voice_) out->setVolume(voice_, effectiveVolume());
}

}  // namespace engine
