// Arbitrary bytes through the picture decoder, as a player's uploaded picture reaches it: it
// either refuses them with a reason or gives exactly width x height RGBA pixels within the
// limits, and a refusal half-way through a file leaves nothing allocated behind (the leak
// checker sees what the libraries allocated before they jumped out).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/io/PictureDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const engine::PictureLimits limits{64, 64};
    const engine::DecodedPicture picture = engine::decodePicture(bytes, limits);
    if (picture.ok()) {
        if (picture.width < 1 || picture.height < 1 || picture.width > limits.maxWidth ||
            picture.height > limits.maxHeight ||
            picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
            std::abort();
    } else if (!picture.rgba.empty()) {
        std::abort();
    }
    return 0;
}
