#pragma once
// The program's own handling of the picture layouts the decoding library refuses: PCX with
// three or four 8-bit planes, and BMP files whose info header is one of the newer, longer
// kinds. Standard library only; every size is checked against the limits before anything is
// allocated, and every read stays inside the bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "media/decode_limits.h"

namespace stashfolio::media {

// Pixels as RgbImage holds them: rows from the top, red, green, blue.
struct Raster {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

// True when the PCX header describes 8 bits in three or four planes (RGB, RGBA).
bool isPlanarPcx(std::span<const std::uint8_t> bytes);
DecodeResult decodePlanarPcx(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, Raster& out);

// A BMP with a V4 or V5 info header rewritten with the classic 40-byte header (its colour
// masks kept), which says the same for the pixels; empty when the bytes are no such BMP.
std::vector<std::uint8_t> bmpWithClassicHeader(std::span<const std::uint8_t> bytes);

}  // namespace stashfolio::media
