#include "engine/io/PictureDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/scene/Sprite.h"

namespace engine {

PictureKind sniffPictureKind(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::equal(png, png + 8, b.begin())) return PictureKind::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureKind::Jpeg;
    return PictureKind::Unknown;
}

DecodedPicture decodePicture(const std::vector<std::uint8_t>& bytes, PictureLimits limits) {
    DecodedPicture out;
    const PictureKind kind = sniffPictureKind(bytes);
    if (kind == PictureKind::Unknown) {
        out.error = "not a PNG or JPEG picture";
        return out;
    }
    const std::optional<Vec2> declared = pictureSize(bytes);
    if (!declared || declared->x < 1 || declared->y < 1) {
        out.error = "picture without a readable size";
        return out;
    }
    if (declared->x > static_cast<float>(limits.maxWidth) || declared->y > static_cast<float>(limits.maxHeight)) {
        out.error = "picture of " + std::to_string(static_cast<long long>(declared->x)) + " x " +
                    std::to_string(static_cast<long long>(declared->y)) + " pixels is over the limit of " +
                    std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight);
        return out;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        out.error = "cannot read the picture";
        return out;
    }
    SDL_Surface* surface = kind == PictureKind::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!surface) {
        out.error = std::string("broken picture: ") + IMG_GetError();
        return out;
    }
    if (surface->w > limits.maxWidth || surface->h > limits.maxHeight) {
        SDL_FreeSurface(surface);
        out.error = "picture over the size limit";
        return out;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        out.error = std::string("cannot convert the picture: ") + SDL_GetError();
        return out;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * out.width * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace engine
