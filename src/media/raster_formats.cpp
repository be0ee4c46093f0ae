#include "media/raster_formats.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

namespace stashfolio::media {
namespace {

std::uint32_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
}

std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return le16(bytes, at) | (le16(bytes, at + 2) << 16);
}

void putLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reads forward through the bytes; every take fails once they run out.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}
    bool take(std::size_t count, std::span<const std::uint8_t>& into) {
        if (at_ > bytes_.size() || bytes_.size() - at_ < count) return false;
        into = bytes_.subspan(at_, count);
        at_ += count;
        return true;
    }
    bool takeByte(std::uint8_t& into) {
        std::span<const std::uint8_t> one;
        if (!take(1, one)) return false;
        into = one[0];
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
};

// Sizes the raster for the picture: Decoded, or why it cannot be.
DecodeResult makeRaster(std::uint32_t width, std::uint32_t height, const DecodeLimits& limits, Raster& out) {
    out = {};
    if (width == 0 || height == 0) return DecodeResult::Damaged;
    if (width > limits.maxSide || height > limits.maxSide || std::uint64_t{width} * height > limits.maxPixels) {
        return DecodeResult::TooLarge;
    }
    try {
        out.rgb.assign(std::size_t{width} * height * 3, 0);
    } catch (const std::bad_alloc&) {
        out.rgb = {};
        return DecodeResult::TooLarge;
    }
    out.width = width;
    out.height = height;
    return DecodeResult::Decoded;
}

DecodeResult fail(Raster& out, DecodeResult why) {
    out = {};
    return why;
}

}  // namespace

bool isPlanarPcx(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 128 && bytes[0] == 0x0a && bytes[2] <= 1 && bytes[3] == 8 &&
           (bytes[65] == 3 || bytes[65] == 4);
}

DecodeResult decodePlanarPcx(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, Raster& out) {
    if (!isPlanarPcx(bytes)) return fail(out, DecodeResult::NotDecodable);
    const std::uint32_t left = le16(bytes, 4), top = le16(bytes, 6), right = le16(bytes, 8), bottom = le16(bytes, 10);
    if (right < left || bottom < top) return fail(out, DecodeResult::Damaged);
    const std::uint32_t width = right - left + 1, height = bottom - top + 1;
    const std::size_t lineBytes = le16(bytes, 66);
    const std::size_t planes = bytes[65];
    if (const DecodeResult sized = makeRaster(width, height, limits, out); sized != DecodeResult::Decoded) {
        return sized;
    }
    if (lineBytes < width) return fail(out, DecodeResult::Damaged);
    const bool encoded = bytes[2] == 1;
    Cursor cursor(bytes, 128);
    // Each row holds its planes one after the other; a run may carry on into the next row.
    std::vector<std::uint8_t> row(planes * lineBytes);
    std::size_t runLeft = 0;
    std::uint8_t runValue = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint8_t& byte : row) {
            while (runLeft == 0) {  // a run of no bytes is skipped
                std::uint8_t next = 0;
                if (!cursor.takeByte(next)) return fail(out, DecodeResult::Damaged);
                runLeft = 1;
                runValue = next;
                if (encoded && next >= 0xc0) {
                    runLeft = next & 0x3fu;
                    if (!cursor.takeByte(runValue)) return fail(out, DecodeResult::Damaged);
                }
            }
            byte = runValue;
            --runLeft;
        }
        std::uint8_t* to = out.rgb.data() + std::size_t{y} * width * 3;
        for (std::uint32_t x = 0; x < width; ++x, to += 3) {
            for (std::size_t channel = 0; channel < 3; ++channel) to[channel] = row[channel * lineBytes + x];
        }
    }
    return DecodeResult::Decoded;
}

std::vector<std::uint8_t> bmpWithClassicHeader(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kFileHeader = 14, kClassic = 40;
    if (bytes.size() < kFileHeader + 108 || bytes[0] != 'B' || bytes[1] != 'M') return {};
    const std::size_t infoBytes = le32(bytes, kFileHeader);
    const std::size_t pixelsAt = le32(bytes, 10);
    if ((infoBytes != 108 && infoBytes != 124) || bytes.size() < kFileHeader + infoBytes) return {};
    if (pixelsAt < kFileHeader + infoBytes || pixelsAt > bytes.size()) return {};
    const std::uint32_t compression = le32(bytes, kFileHeader + 16);
    // 3 and 6 give the colour masks, which the classic header carries after itself.
    const bool masked = compression == 3 || compression == 6;
    if (compression > 3 && compression != 6) return {};
    const std::size_t masks = masked ? 12 : 0;

    std::vector<std::uint8_t> classic(bytes.begin(), bytes.begin() + kFileHeader + kClassic);
    classic.insert(classic.end(), bytes.begin() + kFileHeader + kClassic,
                   bytes.begin() + static_cast<std::ptrdiff_t>(kFileHeader + kClassic + masks));
    classic.insert(classic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kFileHeader + infoBytes), bytes.end());
    const std::size_t dropped = infoBytes - kClassic - masks;
    putLe32(classic, 2, static_cast<std::uint32_t>(classic.size()));
    putLe32(classic, 10, static_cast<std::uint32_t>(pixelsAt - dropped));
    putLe32(classic, kFileHeader, kClassic);
    if (masked) putLe32(classic, kFileHeader + 16, 3);
    return classic;
}

}  // namespace stashfolio::media
