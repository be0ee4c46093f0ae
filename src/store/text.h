#pragma once
// Text conversions of the store. The program's text is UTF-8; names and values inside a
// wallet are UTF-16LE. A cut to a number of bytes or code units never splits a character.

#include <cstddef>
#include <string>
#include <string_view>

namespace stashfolio::store {

// Malformed UTF-8 sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// The longest prefix of at most maxBytes bytes that ends on a character boundary.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);
// The longest prefix of at most maxUnits code units that does not split a surrogate pair.
std::u16string_view cutUtf16(std::u16string_view text, std::size_t maxUnits);

}  // namespace stashfolio::store
