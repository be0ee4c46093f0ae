#include "health/generator.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace stashfolio::health {
namespace {

// A list shorter than this gives too little choice per word to be worth using.
constexpr std::size_t kMinWordListSize = 256;

struct ClassCharacters {
    CharacterClass kind;
    std::string_view characters;
};

constexpr std::array kClassCharacters = {
    ClassCharacters{kLower, "abcdefghijklmnopqrstuvwxyz"},
    ClassCharacters{kUpper, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    ClassCharacters{kDigits, "0123456789"},
    ClassCharacters{kSymbols, "!#$%&()*+,-./:;<=>?@[]^_{|}~"},
};

void initSodium() {
    if (sodium_init() < 0) std::abort();  // no source of randomness: nothing safe can follow
}

std::uint32_t pick(std::size_t count) { return randombytes_uniform(static_cast<std::uint32_t>(count)); }

bool holdsEachClass(const std::string& text, const std::vector<std::string>& classes) {
    return std::all_of(classes.begin(), classes.end(), [&](const std::string& set) {
        return text.find_first_of(set) != std::string::npos;
    });
}

bool isPlainWord(const std::string& word) {
    return word.size() >= 3 && word.size() <= 9 &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

Generated generatePassword(const PasswordRecipe& recipe) {
    if (recipe.length < kMinPasswordLength || recipe.length > kMaxPasswordLength) {
        return {{}, RecipeProblem::LengthOutOfRange};
    }
    if ((recipe.classes & kAllClasses) == 0) return {{}, RecipeProblem::NoClasses};
    std::vector<std::string> classes;
    std::string alphabet;
    for (const ClassCharacters& entry : kClassCharacters) {
        if ((recipe.classes & entry.kind) == 0) continue;
        std::string kept;
        for (const char c : entry.characters) {
            if (recipe.avoid.find(c) == std::string::npos) kept += c;
        }
        if (kept.empty()) return {{}, RecipeProblem::TooFewCharacters};
        alphabet += kept;
        classes.push_back(std::move(kept));
    }
    if (recipe.length < classes.size()) return {{}, RecipeProblem::TooFewCharacters};
    initSodium();
    // Drawn whole until every class is in it: each acceptable password stays equally likely.
    std::string text(recipe.length, '\0');
    do {
        for (char& c : text) c = alphabet[pick(alphabet.size())];
    } while (!holdsEachClass(text, classes));
    return {std::move(text), std::nullopt};
}

std::string generatePassphrase(const std::vector<std::string>& words, std::size_t count, std::string_view separator) {
    initSodium();
    std::string phrase;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) phrase += separator;
        phrase += words[pick(words.size())];
    }
    return phrase;
}

std::vector<std::string> readWordList(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) continue;  // a FIFO would never end
        std::ifstream in(path);
        std::vector<std::string> words;
        for (std::string word; std::getline(in, word);) {
            if (!word.empty() && word.back() == '\r') word.pop_back();
            if (isPlainWord(word)) words.push_back(std::move(word));
        }
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        if (words.size() >= kMinWordListSize) return words;
    }
    return {};
}

std::vector<std::string> passphraseWordLists(const std::string& programFolder) {
    std::vector<std::string> paths = {"/usr/share/dict/words"};
    if (!programFolder.empty()) {
        paths.push_back(programFolder + "/../share/stashfolio/words/passphrase-words.txt");
        paths.push_back(programFolder + "/words/passphrase-words.txt");
    }
    return paths;
}

}  // namespace stashfolio::health
