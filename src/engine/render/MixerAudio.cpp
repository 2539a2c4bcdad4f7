/*
 * Plays sound clips on SDL_mixer channels and mixes streamed samples on top of them. The
 * constructor settles the mode: with a device, voices are tied to channels; without one, clips
 * with a name are only timed, so isPlaying() still gives sensible answers. Clips are resolved to a
 * path, loaded once and kept until destruction. Streams are queued by the caller and consumed by
 * postMix() on SDL's audio thread, so both sides take streamMutex.
 */
#include "engine/render/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
constexpr int kChannels = 32;
// A stream that falls this far behind drops its oldest sound instead of lagging further.
constexpr std::size_t kMaxQueuedSamples = std::size_t(kStreamRate) * kStreamChannels / 2;

// Interleaved samples, the next to be heard at the front. The volume is applied while mixing, so a
// change also affects samples already queued.
struct StreamQueue {
    std::deque<std::int16_t> samples;
    float volume = 1;
};
}  // namespace

struct MixerAudio::Impl {
    std::string assetDir;
    bool device = false;
    bool subsystem = false;  // audio subsystem up without a device
    std::unordered_map<std::string, Mix_Chunk*> chunks;  // by resolved path
    // The voice last started on each channel; 0 means none, as ids start at 1. An entry stays when
    // a sound ends by itself, so isPlaying() also asks the mixer.
    std::vector<VoiceId> channelVoice = std::vector<VoiceId>(kChannels, 0);
    struct Silent {
        Uint64 endTicks;  // 0: until stopped
    };
    std::unordered_map<VoiceId, Silent> silent;
    VoiceId last = 0;
    std::mutex streamMutex;  // shared with SDL's audio thread
    std::map<StreamId, StreamQueue> streams;
    StreamId lastStream = 0;
    bool streamFormatOk = false;

    // SDL_mixer calls this after mixing the channels, with len in bytes: 4096 bytes are 2048
    // samples. A stream with fewer samples queued adds what it has and leaves the rest of the
    // buffer alone.
    static void postMix(void* self, Uint8* stream, int len) {
        auto* impl = static_cast<Impl*>(self);
        auto* out = reinterpret_cast<std::int16_t*>(stream);
        std::size_t n = std::size_t(len) / sizeof(std::int16_t);
        std::lock_guard lock(impl->streamMutex);
        for (auto& [id, q] : impl->streams) {
            std::size_t take = std::min(n, q.samples.size());
            for (std::size_t i = 0; i < take; ++i) {
                // The sum is made in int and then clamped, since 16 bits would wrap: 30000 + 10000
                // becomes 32767.
                int v = out[i] + int(float(q.samples[i]) * q.volume);
                out[i] = std::int16_t(std::clamp(v, -32768, 32767));
            }
            q.samples.erase(q.samples.begin(), q.samples.begin() + std::ptrdiff_t(take));
        }
    }

    // Returns null for a file that cannot be loaded. The cache owns the chunks, so callers must
    // not free them.
    Mix_Chunk* chunk(const std::string& path) {
        if (auto it = chunks.find(path); it != chunks.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) SDL_Log("sound: cannot load %s: %s", path.c_str(), Mix_GetError());
        chunks[path] = c;  // a failure is remembered too, so it is not retried every play
        return c;
    }
    int channelOf(VoiceId v) const {
        for (int i = 0; i < kChannels; ++i)
            if (channelVoice[size_t(i)] == v) return i;
        return -1;
    }
};

MixerAudio::MixerAudio(std::string assetDir) : impl_(std::make_unique<Impl>()) {
    impl_->assetDir = std::move(assetDir);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SDL_Log("sound: no audio subsystem (%s); playing silently", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    // Asks for 16-bit stereo in buffers of 1024 frames, about 23 ms at 44100 Hz.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        // NOTE: the subsystem stays up until the end: quitting it joins SDL's device-watching
        // thread, which sleeps in 100 ms steps, and that wait would fall in the start-up.
        SDL_Log("sound: no audio device (%s); playing silently", Mix_GetError());
        impl_->subsystem = true;
        return;
    }
    // SDL_mixer starts with fewer channels; the count has to match the size of channelVoice.
    Mix_AllocateChannels(kChannels);
    impl_->device = true;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    // postMix() adds raw samples without conversion, so another rate or layout would distort them.
    // Clips still play, because SDL_mixer converts them on loading.
    impl_->streamFormatOk = rate == kStreamRate && channels == kStreamChannels && format == AUDIO_S16SYS;
    if (impl_->streamFormatOk)
        Mix_SetPostMix(&Impl::postMix, impl_.get());
    else
        SDL_Log("sound: device format %d Hz x%d differs; streamed sound is silent", rate, channels);
}

MixerAudio::~MixerAudio() {
    if (!impl_->device) {
        if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The callback holds a pointer to impl_, so it is removed first. Channels are halted before
    // their chunks are freed, and the chunks are freed before the device closes.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [path, c] : impl_->chunks)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::hasDevice() const {
    return impl_->device;
}
int MixerAudio::loadedClipCount() const {
    int n = 0;
    // Failed loads are stored as null and are not counted.
    for (auto& [p, c] : impl_->chunks) n += c != nullptr;
    return n;
}

// An existing path with a folder and an extension is taken as it is. Otherwise the asset folder is
// searched: "click" tries click.wav, click.ogg, then click.mp3, and a name with its own extension
// is tried unchanged last. Returns an empty string when nothing matches. The error code keeps
// exists() from throwing.
std::string MixerAudio::resolve(const std::string& name) const {
    namespace fs = std::filesystem;
    std::string n = name.starts_with("file://") ? name.substr(7) : name;
    std::error_code ec;
    fs::path p(n);
    if (p.has_parent_path() && p.has_extension() && fs::exists(p, ec)) return p.string();
    for (const char* ext : {".wav", ".ogg", ".mp3"}) {
        fs::path candidate = fs::path(impl_->assetDir) / (n + ext);
        if (fs::exists(candidate, ec)) return candidate.string();
    }
    if (fs::exists(fs::path(impl_->assetDir) / n, ec) && p.has_extension())
        return (fs::path(impl_->assetDir) / n).string();
    return {};
}

// Returns a fresh id even when nothing starts; isPlaying() is then false for it and stop() does
// nothing.
VoiceId MixerAudio::play(const SoundClip& clip, float volume, bool loop) {
    VoiceId id = ++impl_->last;
    if (clip.empty()) return id;
    if (!impl_->device) {
        // A loop or a clip of unknown length gets 0 and counts as playing until stopped; a 1.5
        // second clip ends 1500 ms from now.
        Uint64 end =
            loop || clip.lengthSeconds <= 0 ? 0 : SDL_GetTicks64() + Uint64(clip.lengthSeconds * 1000);
        impl_->silent[id] = {end};
        return id;
    }
    std::string path = resolve(clip.name);
    Mix_Chunk* c = path.empty() ? nullptr : impl_->chunk(path);
    if (!c) return id;
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return id;  // every channel busy: the sound is dropped
    // Maps 0..1 to the mixer's range: 0.5 gives 64 of 128.
    Mix_Volume(ch, int(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    // Replaces the id of the sound that used this channel before, so its old handle can't affect
    // the new one.
    impl_->channelVoice[size_t(ch)] = id;
    return id;
}

void MixerAudio::stop(VoiceId voice) {
    impl_->silent.erase(voice);
    if (!impl_->device) return;
    int ch = impl_->channelOf(voice);
    if (ch >= 0) {
        Mix_HaltChannel(ch);
        impl_->channelVoice[size_t(ch)] = 0;
    }
}

// Without a device there is nothing to adjust, as timed voices keep no volume.
void MixerAudio::setVolume(VoiceId voice, float volume) {
    if (!impl_->device) return;
    int ch = impl_->channelOf(voice);
    if (ch >= 0) Mix_Volume(ch, int(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

bool MixerAudio::isPlaying(VoiceId voice) const {
    if (!impl_->device) {
        auto it = impl_->silent.find(voice);
        return it != impl_->silent.end() &&
               (it->second.endTicks == 0 || SDL_GetTicks64() < it->second.endTicks);
    }
    int ch = impl_->channelOf(voice);
    return ch >= 0 && Mix_Playing(ch);
}

// Works in any mode; if the format doesn't fit, pushStream() discards the samples.
StreamId MixerAudio::openStream() {
    std::lock_guard lock(impl_->streamMutex);
    StreamId id = ++impl_->lastStream;
    impl_->streams[id] = {};
    return id;
}

// The caller passes frames * kStreamChannels interleaved values, which are copied into the queue.
// Unknown or closed streams are ignored.
void MixerAudio::pushStream(StreamId stream, const std::int16_t* samples, std::size_t frames) {
    if (!impl_->streamFormatOk) return;
    std::lock_guard lock(impl_->streamMutex);
    auto it = impl_->streams.find(stream);
    if (it == impl_->streams.end()) return;
    auto& q = it->second.samples;
    q.insert(q.end(), samples, samples + frames * kStreamChannels);
    // The limit is half a second of sound. The excess is cut from the front, so a push 100 samples
    // over it loses the 100 oldest.
    if (q.size() > kMaxQueuedSamples) q.erase(q.begin(), q.begin() + std::ptrdiff_t(q.size() - kMaxQueuedSamples));
}

void MixerAudio::setStreamVolume(StreamId stream, float volume) {
    std::lock_guard lock(impl_->streamMutex);
    if (auto it = impl_->streams.find(stream); it != impl_->streams.end())
        it->second.volume = std::clamp(volume, 0.f, 1.f);
}

// Drops whatever is still queued. The lock makes this wait for a mix in progress.
void MixerAudio::closeStream(StreamId stream) {
    std::lock_guard lock(impl_->streamMutex);
    impl_->streams.erase(stream);
}

}  // namespace engine
