#pragma once
// What every picture decoder of the program is held to, and what it answers.

#include <cstddef>
#include <cstdint>

namespace stashfolio::media {

struct DecodeLimits {
    std::size_t maxBytes = 64u << 20;
    std::uint32_t maxSide = 20000;
    std::uint64_t maxPixels = 40'000'000;
};

enum class DecodeResult {
    Decoded,
    NotDecodable,  // an unknown type, or one of the types that are never shown
    TooLarge,      // beyond the limits, by the bytes or by the header's size
    Damaged,       // the decoder gave up on the bytes
};

}  // namespace stashfolio::media
