// Generated passwords and passphrases, and the word lists passphrases are drawn from.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "health/generator.h"
#include "support/temp_folder.h"

namespace stashfolio::health {
namespace {

bool holdsAnyOf(const std::string& text, std::string_view characters) {
    return text.find_first_of(characters) != std::string::npos;
}

TEST(Generator, PasswordsFollowTheRecipe) {
    struct Case {
        std::size_t length;
        unsigned classes;
        std::string avoid;
    };
    const Case cases[] = {
        {kMinPasswordLength, kAllClasses, ""},
        {kMaxPasswordLength, kAllClasses, "Il1O0"},
        {12, kLower | kDigits, ""},
        {6, kDigits, "0123456"},
        {20, kSymbols, ""},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 50; ++round) {
            const Generated made = generatePassword({c.length, c.classes, c.avoid});
            ASSERT_FALSE(made.problem);
            ASSERT_EQ(made.text.size(), c.length);
            EXPECT_EQ(holdsAnyOf(made.text, "abcdefghijklmnopqrstuvwxyz"), (c.classes & kLower) != 0) << made.text;
            EXPECT_EQ(holdsAnyOf(made.text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), (c.classes & kUpper) != 0) << made.text;
            EXPECT_EQ(holdsAnyOf(made.text, "0123456789"), (c.classes & kDigits) != 0) << made.text;
            EXPECT_FALSE(!c.avoid.empty() && holdsAnyOf(made.text, c.avoid)) << made.text;
        }
    }
}

TEST(Generator, EveryAllowedCharacterTurnsUp) {
    std::set<char> seen;
    for (int round = 0; round < 200; ++round) {
        for (const char c : generatePassword({64, kAllClasses, "Il1O0"}).text) seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 26u + 26 + 10 + 28 - 5);
}

TEST(Generator, RecipesThatCannotBeMetSaySo) {
    struct Case {
        PasswordRecipe recipe;
        RecipeProblem problem;
    };
    const Case cases[] = {
        {{kMinPasswordLength - 1, kAllClasses, ""}, RecipeProblem::LengthOutOfRange},
        {{kMaxPasswordLength + 1, kAllClasses, ""}, RecipeProblem::LengthOutOfRange},
        {{20, 0, ""}, RecipeProblem::NoClasses},
        {{20, kDigits | kLower, "0123456789"}, RecipeProblem::TooFewCharacters},
    };
    for (const Case& c : cases) {
        const Generated made = generatePassword(c.recipe);
        EXPECT_EQ(made.problem, c.problem);
        EXPECT_TRUE(made.text.empty());
    }
}

TEST(Generator, PassphrasesJoinTheirWords) {
    const std::vector<std::string> words = {"alpha", "bravo", "charlie"};
    const std::string phrase = generatePassphrase(words, 5, " - ");
    std::size_t count = 1;
    for (std::size_t at = phrase.find(" - "); at != std::string::npos; at = phrase.find(" - ", at + 1)) ++count;
    EXPECT_EQ(count, 5u) << phrase;
    EXPECT_EQ(generatePassphrase(words, 1, "-").find('-'), std::string::npos);
}

TEST(Generator, WordListsKeepPlainWordsAndFallBackInTurn) {
    testing::TempFolder folder;
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string tooShort = folder.file("short");
    std::ofstream(tooShort) << "apple\npear\nplum\n";
    const std::string mixed = folder.file("mixed");
    {
        std::ofstream out(mixed);
        out << "Aaron\nabbey's\nab\ncafé\nextraordinarily\nzebra\r\nzebra\n";
        for (int i = 0; i < 300; ++i) out << "w" << static_cast<char>('a' + i % 26) << static_cast<char>('a' + i / 26) << '\n';
    }
    const std::vector<std::string> words = readWordList({folder.file("missing"), fifo, tooShort, mixed});
    EXPECT_EQ(words.size(), 301u);  // 300 made-up words and one zebra
    EXPECT_TRUE(std::binary_search(words.begin(), words.end(), "zebra"));
    EXPECT_FALSE(std::binary_search(words.begin(), words.end(), "Aaron"));
    EXPECT_TRUE(readWordList({tooShort}).empty());
    // The list the package installs for systems without a dictionary.
    EXPECT_GE(readWordList({STASHFOLIO_WORD_LIST}).size(), 256u);
}

}  // namespace
}  // namespace stashfolio::health
