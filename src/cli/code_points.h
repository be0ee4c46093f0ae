#pragma once
// Characters of wallet text that a terminal must not be handed as they are: besides the C0
// and C1 controls, the invisible format characters (Unicode category Cf), among them the
// bidirectional overrides and isolates that reorder what follows them on the line, so that a
// name could show as something other than what it holds.

#include <cstddef>
#include <optional>
#include <string_view>

namespace stashfolio::cli {

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;  // in bytes
};

// The character whose UTF-8 encoding starts at text[at]; none when no well-formed sequence
// starts there (a stray continuation byte, a cut or overlong sequence, a surrogate).
std::optional<CodePoint> decodeUtf8At(std::string_view text, std::size_t at);

// Category Cf of Unicode 15.
bool isFormatControl(char32_t c);
// U+0080-U+009F: some terminals act on them as on escape sequences.
inline bool isC1Control(char32_t c) { return c >= 0x80 && c <= 0x9F; }

}  // namespace stashfolio::cli
