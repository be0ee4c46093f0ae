#pragma once
// The strength of a password as zxcvbn estimates it (Debian's libzxcvbn): the guesses an
// attacker who knows how people choose passwords would need, the usual score from 0 to 4, and
// the pattern that makes a weak one weak.

#include <span>
#include <string>
#include <string_view>

namespace stashfolio::health {

enum class WeakReason {
    None,             // nothing worse than random characters
    CommonWord,       // a common password, name or dictionary word
    LookAlikeWord,    // such a word with letters swapped for look-alike symbols (P@ssw0rd)
    OwnWords,         // words of the card itself: its name, its category
    Repeats,          // characters or groups repeated (aaaa, abcabc)
    Sequence,         // a run such as abcd or 6789
    KeyboardPattern,  // keys next to each other (qwerty, 1qaz2wsx)
    Date,             // a date or a year
    TooShort,         // random but too few characters
};

struct PasswordRating {
    double bits = 0;       // log2 of the estimated guesses
    int score = 0;         // 0 (guessed at once) to 4 (very hard to guess)
    WeakReason reason = WeakReason::None;  // the pattern covering most of the password

    double guesses() const;
    // Below score 3, under about 10^8 guesses: an offline attack finds it in moments.
    bool weak() const { return score < 3; }
};

// Rates the password; ownWords (the card's name, its category's) count as known to the
// attacker. The password's bytes are copied once for the library and wiped afterwards.
PasswordRating ratePassword(std::string_view password, std::span<const std::string> ownWords = {});

}  // namespace stashfolio::health
