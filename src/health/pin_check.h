#pragma once
// The check of a PIN (a short secret of digits): the ones tried first by anyone who finds the
// card. PINs are short by design, so they are not rated like passwords.

#include <optional>
#include <string_view>

namespace stashfolio::health {

enum class PinWeakness {
    Repeated,    // one digit or one short group over and over: 0000, 1111, 1212, 123123
    Sequential,  // digits counting up or down by one: 1234, 0123, 9876
    Year,        // four digits from 1900 to 2099: a birth year, a wedding
};

// Why the PIN is easy to guess; none for a good one, and for one that is not all digits or is
// empty (no PIN to judge).
std::optional<PinWeakness> pinWeakness(std::string_view pin);

}  // namespace stashfolio::health
