#pragma once
// Private to the render library's .cpp files: the SDL side of Canvas.
#include <SDL.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Canvas.h"

namespace engine {

struct Canvas::Impl {
    SDL_Renderer* renderer = nullptr;
    TextRenderer* text = nullptr;

    struct Entry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
        bool permanent = false;
    };
    std::vector<Entry> textures;  // indexed by TextureHandle
    std::vector<TextureHandle> freeSlots;
    std::unordered_map<std::string, TextureHandle> pictures;  // by path or key
    std::unordered_map<std::string, TextureHandle> texts;
    TextureHandle whiteTex = kNoTexture, dotTex = kNoTexture;
    uint64_t frame = 1;

    Impl(SDL_Renderer* r, TextRenderer* t) : renderer(r), text(t) {}
    ~Impl();
    TextureHandle store(SDL_Surface* s, bool permanent);
    void replace(TextureHandle h, SDL_Surface* s);
    void release(TextureHandle h);
    SDL_Texture* use(TextureHandle h);
};

}  // namespace engine
