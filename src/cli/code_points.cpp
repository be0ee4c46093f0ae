/*
 * Splits text into characters and tells which of them are invisible format controls. Text goes
 * through UTF-16 and each character back to UTF-8, so a caller gets the code point together with
 * its bytes.
 */
#include "cli/code_points.h"

#include <algorithm>
#include <iterator>

#include "store/text.h"

namespace stashfolio::cli {
namespace {

// Both ends belong to the range, so a lone character has the same number twice.
struct Range {
    char32_t first;
    char32_t last;
};

// Sorted, so a binary search finds the range a character could fall in.
constexpr Range kFormatControls[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::vector<Character> charactersOf(std::string_view text) {
    // The store's conversion is the one judge of what is well-formed.
    const std::u16string units = store::utf8ToUtf16(text);
    std::vector<Character> characters;
    characters.reserve(units.size());
    for (std::size_t i = 0; i < units.size();) {
        const bool pair = isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1]);
        const std::size_t length = pair ? 2 : 1;
        // A pair carries ten bits in each half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        const char32_t value = pair ? 0x10000 + ((char32_t{units[i]} - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00)
                                    : char32_t{units[i]};
        characters.push_back({value, store::utf16ToUtf8(std::u16string_view(units).substr(i, length))});
        i += length;
    }
    return characters;
}

bool isFormatControl(char32_t c) {
    // Finds the first range that starts after c, which leaves the one before it as the only
    // candidate. U+200D lands behind 200B-200F and is inside; U+2065 lands behind 2060-2064 and is
    // not; U+0041 has no range before it.
    const auto after = std::upper_bound(std::begin(kFormatControls), std::end(kFormatControls), c,
                                        [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(kFormatControls) && c <= std::prev(after)->last;
}

}  // namespace stashfolio::cli
