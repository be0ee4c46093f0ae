/*
 * Converts between bytes and hexadecimal text, high digit first in both directions.
 */
#pragma once
// Bytes written as lower-case hexadecimal text, so that tests can state known answers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::testing {

// Digits must be 0-9 or a-f, as nothing checks them.
inline std::vector<std::uint8_t> fromHex(std::string_view hex) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::vector<std::uint8_t> bytes;
    // Testing i + 1 copes with empty text and drops an odd last digit: "3fa" gives just 0x3f.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    }
    return bytes;
}

inline std::string toHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace stashfolio::testing
