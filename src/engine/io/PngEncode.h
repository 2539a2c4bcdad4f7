#pragma once
// PNG bytes of raw RGBA pixels (libpng), for pictures painted by code that leave the process.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Nothing when the pixel count does not match width × height × 4 or libpng refuses.
std::optional<std::string> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace engine
