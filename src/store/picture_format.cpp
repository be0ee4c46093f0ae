/*
 * Maps a picture file's name to its format code by comparing the extension with a small table,
 * ignoring case.
 */
#include "store/picture_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace stashfolio::store {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold for
               // non-ASCII bytes, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 5> kFormatCodes{{
    {"gif", 2}, {"bmp", 1}, {"png", 4}, {"jpg", 3}, {"jpeg", 3},
}};

}  // namespace

std::uint16_t pictureFormatCode(std::string_view fileName, std::uint16_t current) {
    // Only the last dot counts: "a.gif.PNG" gives 4, and "photo." has an empty extension and gives
    // 0.
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return current;
    const std::string_view extension = fileName.substr(dot + 1);
    for (const auto& [name, code] : kFormatCodes) {
        if (equalIgnoringCase(extension, name)) return code;
    }
    return 0;
}

}  // namespace stashfolio::store
