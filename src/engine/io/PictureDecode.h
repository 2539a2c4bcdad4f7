#pragma once
// Turns downloaded picture bytes into RGBA pixels (libpng, libjpeg). The kind is taken from the
// first bytes, never from a name or a header the sender chose, and the size from the picture's
// own header is checked before any pixel memory is taken, so a tiny file claiming 30,000 x 30,000
// pixels is refused without allocating. Safe to call from any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class PictureKind { Unknown, Png, Jpeg };

PictureKind sniffPictureKind(const std::vector<std::uint8_t>& bytes);

struct PictureLimits {
    int maxWidth = 2048;
    int maxHeight = 2048;
};

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom
    std::string error;               // empty when decoded
    bool ok() const { return error.empty(); }
};

DecodedPicture decodePicture(const std::vector<std::uint8_t>& bytes, PictureLimits limits = {});

}  // namespace engine
