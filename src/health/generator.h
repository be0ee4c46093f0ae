#pragma once
// Making new passwords and passphrases from libsodium's randomness. Every choice is drawn with
// randombytes_uniform, which is free of the bias a modulo would bring.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::health {

// The kinds of characters a password is made of.
enum CharacterClass : unsigned {
    kLower = 1,
    kUpper = 2,
    kDigits = 4,
    kSymbols = 8,
    kAllClasses = kLower | kUpper | kDigits | kSymbols,
};

inline constexpr std::size_t kMinPasswordLength = 4;
inline constexpr std::size_t kMaxPasswordLength = 128;
inline constexpr std::size_t kMaxPassphraseWords = 20;

struct PasswordRecipe {
    std::size_t length = 20;
    unsigned classes = kAllClasses;
    std::string avoid;  // characters never used, such as look-alikes "Il1O0"
};

enum class RecipeProblem {
    LengthOutOfRange,  // below kMinPasswordLength, above kMaxPasswordLength
    NoClasses,
    TooFewCharacters,  // avoiding empties a class, or the length is below the number of classes
};

// A password of the recipe's length with at least one character of each class asked for, or
// why the recipe cannot be met.
struct Generated {
    std::string text;
    std::optional<RecipeProblem> problem;
};
Generated generatePassword(const PasswordRecipe& recipe);

// Words joined by separator, each drawn from words (which must not be empty).
std::string generatePassphrase(const std::vector<std::string>& words, std::size_t count, std::string_view separator);

// The words of the first word list among paths that can be read and holds enough plain words:
// lower-case ASCII letters only, three to nine of them (a system dictionary's names, plurals
// with "'s" and accented words are left out). Empty when none does.
std::vector<std::string> readWordList(const std::vector<std::string>& paths);

// Where the words of passphrases are looked for by a program in programFolder: the system's
// dictionary, then the list the package installs (in an installed layout, then a build tree).
std::vector<std::string> passphraseWordLists(const std::string& programFolder);

}  // namespace stashfolio::health
