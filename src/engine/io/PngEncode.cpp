/*
 * Checks the size of a raw RGBA buffer and has libpng encode it twice, first to learn the length
 * and then to fill a string.
 */
#include "engine/io/PngEncode.h"

#include <png.h>

namespace engine {

std::optional<std::string> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    // Widening width first keeps the product out of int arithmetic; a 2 × 3 image must bring
    // exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // First pass measures, second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace engine
