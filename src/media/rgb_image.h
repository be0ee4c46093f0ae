#pragma once
// RgbImage: the decoder of card pictures. It finds the type of a picture from its bytes and
// turns JPEG, PNG, BMP, PCX, TIFF, TGA and PSD pictures into 24-bit pixels, all in memory.
// Picture bytes come from files the user picked and from wallets, so every decode runs behind
// limits: the bytes, the width, the height and the pixel count are checked from the picture's
// header before any pixel is decoded.
//
// Standard library, the decoding library and the readers of raster_formats only, so it can be
// fuzzed on its own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "media/decode_limits.h"

namespace stashfolio::media {

// The type numbers the program works with.
enum class ImageType : int {
    None = 0,
    Jpeg = 1,
    Png = 3,
    Bmp = 6,
    Pcx = 9,
    Tiff = 12,
    Tga = 16,
    Wmf = 19,
    Psd = 20,
    Emf = 23,
    Wbmp = 24,
};

// The type of the bytes as the decoding library recognises them; None when it does not.
ImageType imageTypeOf(std::span<const std::uint8_t> bytes);
// Only these types are turned into pixels; the others (GIF among the unknown) show nothing.
bool isDecodable(ImageType type);

class RgbImage {
public:
    // Forgets any pixels held, then decodes. On anything but Decoded the image is empty.
    DecodeResult loadFromMemory(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    // Rows from the top, each width * 3 bytes of red, green, blue.
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    std::size_t rowBytes() const { return std::size_t{width_} * 3; }
    // Takes pixels decoded elsewhere; false, leaving the image empty, when their count does not
    // match the size or the size is beyond the limits.
    bool adopt(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels,
               const DecodeLimits& limits = {});

private:
    // PCX of three or four 8-bit planes, which the program reads itself.
    DecodeResult decodePlanarPcx(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace stashfolio::media
