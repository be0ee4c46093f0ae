#pragma once
// Characters of wallet text that a terminal must not be handed as they are: besides the C0
// and C1 controls, the invisible format characters (Unicode category Cf), among them the
// bidirectional overrides and isolates that reorder what follows them on the line, so that a
// name could show as something other than what it holds.

#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::cli {

struct Character {
    char32_t value = 0;
    std::string utf8;
};

// The characters of UTF-8 text in order; malformed bytes come as U+FFFD.
std::vector<Character> charactersOf(std::string_view text);

// Category Cf of Unicode 15.
bool isFormatControl(char32_t c);
// U+0080-U+009F: some terminals act on them as on escape sequences.
inline bool isC1Control(char32_t c) { return c >= 0x80 && c <= 0x9F; }

// Characters a terminal may act on or that hide what follows: C0 and C1 controls, DEL and the
// invisible format characters.
inline bool isUnsafeForTerminal(char32_t c) {
    return c < 0x20 || c == 0x7F || isC1Control(c) || isFormatControl(c);
}

}  // namespace stashfolio::cli
