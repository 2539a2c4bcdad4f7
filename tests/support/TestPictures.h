#pragma once
// Picture bytes for tests: real PNG and JPEG files of a solid colour, and hand-made hostile ones.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/PictureDecode.h"

namespace testpictures {

std::vector<std::uint8_t> png(int width, int height, std::uint32_t rgba = 0xff3366ff);
std::vector<std::uint8_t> jpeg(int width, int height);
// A well-formed PNG whose header claims width x height but whose data is a few bytes.
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height);
// What SDL2_image makes of a file, as RGBA rows: the decoder the client used before its own.
engine::DecodedPicture decodedBySdlImage(const std::vector<std::uint8_t>& bytes);
std::string asText(const std::vector<std::uint8_t>& bytes);

}  // namespace testpictures
