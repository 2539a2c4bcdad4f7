#include "engine/render/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
constexpr int kChannels = 32;
}

struct MixerAudio::Impl {
    std::string assetDir;
    bool device = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks;  // by resolved path
    std::vector<VoiceId> channelVoice = std::vector<VoiceId>(kChannels, 0);
    struct Silent {
        Uint64 endTicks;  // 0: until stopped
    };
    std::unordered_map<VoiceId, Silent> silent;
    VoiceId last = 0;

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
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_Log("sound: no audio device (%s); playing silently", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    impl_->device = true;
}

MixerAudio::~MixerAudio() {
    if (!impl_->device) return;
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
    for (auto& [p, c] : impl_->chunks) n += c != nullptr;
    return n;
}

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

VoiceId MixerAudio::play(const SoundClip& clip, float volume, bool loop) {
    VoiceId id = ++impl_->last;
    if (clip.empty()) return id;
    if (!impl_->device) {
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
    Mix_Volume(ch, int(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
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

}  // namespace engine
