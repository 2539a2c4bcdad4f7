#include "engine/io/PictureDecode.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// Both libraries report a broken file through a callback that must not return; they are C, so
// no exception may cross them, and each read jumps back to the function that set its jump. That
// function keeps its state in the caller's objects (a local changed after setjmp is undefined
// after the jump) and creates nothing with a destructor.

struct PngRead {
    const std::uint8_t* at = nullptr;
    std::size_t left = 0;
    std::vector<png_bytep> rows;
    char message[200] = "";
};

void pngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (n > r->left) png_error(png, "file ends early");
    std::memcpy(out, r->at, n);
    r->at += n;
    r->left -= n;
}

void pngError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

bool tooLarge(std::uint32_t width, std::uint32_t height, PictureLimits limits, std::string& error) {
    if (width <= static_cast<std::uint32_t>(limits.maxWidth) && height <= static_cast<std::uint32_t>(limits.maxHeight))
        return false;
    error = "picture over the size limit";
    return true;
}

// Eight-bit RGBA whatever the file holds: palettes and grey expanded, a transparent colour or a
// palette's alpha made an alpha channel, sixteen-bit samples cut to their high byte, no gamma
// applied.
bool readPng(png_structp png, png_infop info, PngRead& r, PictureLimits limits, DecodedPicture& out,
             std::string& error) {
    if (setjmp(png_jmpbuf(png))) {
        error = std::string("broken picture: ") + r.message;
        return false;
    }
    png_set_read_fn(png, &r, pngRead);
    // Only the header, palette, transparency and image data make the pixels; every other chunk
    // is skipped unread. libpng allocates the length a text chunk claims before reading it (its
    // length cap only warns), so a few bytes claiming a gigabyte of text took a gigabyte.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    if (tooLarge(png_get_image_width(png, info), png_get_image_height(png, info), limits, error)) return false;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    const std::size_t stride = static_cast<std::size_t>(out.width) * 4;
    out.rgba.resize(stride * static_cast<std::size_t>(out.height));
    r.rows.resize(static_cast<std::size_t>(out.height));
    for (std::size_t y = 0; y < r.rows.size(); ++y) r.rows[y] = out.rgba.data() + y * stride;
    // What follows the image data is not read: a file cut after it still shows.
    png_read_image(png, r.rows.data());
    return true;
}

bool decodePng(const std::vector<std::uint8_t>& bytes, PictureLimits limits, DecodedPicture& out, std::string& error) {
    PngRead r;
    r.at = bytes.data();
    r.left = bytes.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = info && readPng(png, info, r, limits, out, error);
    if (!info && error.empty()) error = "cannot read the picture";
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok;
}

struct JpegRead {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
};

void jpegError(j_common_ptr cinfo) {
    std::longjmp(static_cast<JpegRead*>(cinfo->client_data)->jump, 1);
}

void jpegMessage(j_common_ptr) {}

// RGBA with opaque alpha; an Adobe CMYK file (its channels stored inverted) is turned into RGB.
bool readJpeg(JpegRead& r, const std::vector<std::uint8_t>& bytes, PictureLimits limits, DecodedPicture& out,
              std::string& error) {
    if (setjmp(r.jump)) {
        char message[JMSG_LENGTH_MAX];
        r.errors.format_message(reinterpret_cast<j_common_ptr>(&r.cinfo), message);
        error = std::string("broken picture: ") + message;
        return false;
    }
    jpeg_create_decompress(&r.cinfo);
    jpeg_mem_src(&r.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&r.cinfo, TRUE);
    if (tooLarge(r.cinfo.image_width, r.cinfo.image_height, limits, error)) return false;
    const bool cmyk = r.cinfo.num_components == 4;
    r.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&r.cinfo);
    out.width = static_cast<int>(r.cinfo.output_width);
    out.height = static_cast<int>(r.cinfo.output_height);
    const std::size_t stride = static_cast<std::size_t>(out.width) * 4;
    out.rgba.resize(stride * static_cast<std::size_t>(out.height));
    while (r.cinfo.output_scanline < r.cinfo.output_height) {
        JSAMPROW row = out.rgba.data() + stride * r.cinfo.output_scanline;
        jpeg_read_scanlines(&r.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&r.cinfo);
    if (cmyk)
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
            const unsigned k = out.rgba[i + 3];
            for (int c = 0; c < 3; ++c) out.rgba[i + c] = static_cast<std::uint8_t>(out.rgba[i + c] * k / 255);
            out.rgba[i + 3] = 0xff;
        }
    return true;
}

bool decodeJpeg(const std::vector<std::uint8_t>& bytes, PictureLimits limits, DecodedPicture& out, std::string& error) {
    JpegRead r;
    r.cinfo.err = jpeg_std_error(&r.errors);
    r.cinfo.client_data = &r;
    r.errors.error_exit = jpegError;
    r.errors.output_message = jpegMessage;
    const bool ok = readJpeg(r, bytes, limits, out, error);
    jpeg_destroy_decompress(&r.cinfo);
    return ok;
}

}  // namespace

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
    std::string error;
    const bool decoded = kind == PictureKind::Png ? decodePng(bytes, limits, out, error) : decodeJpeg(bytes, limits, out, error);
    if (!decoded) {
        out = DecodedPicture{};
        out.error = error;
    }
    return out;
}

}  // namespace engine
