/*
 * Makes picture files in memory: ordinary ones through SDL and SDL_image, and a PNG put together
 * chunk by chunk so that its header can claim any size. decodedBySdlImage() goes the other way and
 * returns packed RGBA rows. Failures to create, encode or decode a picture are thrown as
 * std::runtime_error.
 */
#include "support/TestPictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

namespace testpictures {

namespace {
// The CRC that PNG chunks carry, one bit at a time. Subtracting the low bit from zero gives a mask
// of all ones or all zeros, so the polynomial is applied only when that bit is set.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// PNG stores numbers with the highest byte first: 13 becomes 00 00 00 0d.
void be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length counts the data alone, while the CRC covers type and data, which is why the two are
// joined first. An empty chunk still has a CRC over its four type letters.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, crc32(body.data(), body.size()));
}

// The colour is packed as red, green, blue, alpha from the top byte down: 0xff3366ff is 255, 51,
// 102, 255.
std::vector<std::uint8_t> save(int width, int height, std::uint32_t rgba, bool asPng) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw std::runtime_error(SDL_GetError());
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, rgba >> 24, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff));
    // A memory stream cannot grow, so the buffer holds the raw pixels plus 64 KiB for file
    // overhead: 65540 bytes for a 1 x 1 picture.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width) * height * 4 + 65536);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    const int rc = asPng ? IMG_SavePNG_RW(s, rw, 0) : IMG_SaveJPG_RW(s, rw, 0, 90);
    // The write position is the encoded length and must be read before the stream is closed; the 0
    // passed to the savers leaves it open.
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (rc != 0 || size <= 0) throw std::runtime_error(IMG_GetError());
    buffer.resize(static_cast<std::size_t>(size));
    return buffer;
}
}  // namespace

std::vector<std::uint8_t> png(int width, int height, std::uint32_t rgba) {
    return save(width, height, rgba, true);
}

std::vector<std::uint8_t> jpeg(int width, int height) {
    // JPEG drops the alpha and is lossy, so decoded pixels may differ slightly from this colour.
    return save(width, height, 0x2288ccff, false);
}

std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    chunk(out, "IHDR", ihdr);
    // A zlib stream of one empty stored block: a decoder that trusts the header would have to
    // find width * height * 4 bytes in here.
    chunk(out, "IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0x01});
    chunk(out, "IEND", {});
    return out;
}

engine::DecodedPicture decodedBySdlImage(const std::vector<std::uint8_t>& bytes) {
    engine::DecodedPicture out;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 lets IMG_Load_RW close the stream, even when loading fails.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!rgba) throw std::runtime_error(IMG_GetError());
    out.width = rgba->w;
    out.height = rgba->h;
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    // Rows are copied one by one because the pitch may be larger than width * 4, and the padding
    // must not end up in the result.
    for (int y = 0; y < rgba->h; ++y)
        out.rgba.insert(out.rgba.end(), pixels + y * rgba->pitch, pixels + y * rgba->pitch + rgba->w * 4);
    SDL_FreeSurface(rgba);
    return out;
}

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace testpictures
