/*
 * Checks how uniqueCardName keeps a pasted card's name apart from the names already in a category.
 * A name that fits and does not clash stays as it is; on a clash a trailing space and number is
 * replaced, or added if there is none, with the first free number from 2 up. Each table row builds
 * records from plain names, calls the function and checks both the text and the limit of 63 UTF-16
 * units.
 */
#include "interchange/unique_card_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "store/text.h"

namespace stashfolio::interchange {
namespace {

struct NameCase {
    const char* title;
    std::u16string pasted;
    std::vector<std::u16string> present;
    std::u16string expected;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.title; }

// Sets nothing but the name, so the expected results rest on names alone.
std::vector<store::CardRecord> cardsNamed(const std::vector<std::u16string>& names) {
    std::vector<store::CardRecord> cards;
    for (const auto& name : names) {
        cards.emplace_back();
        cards.back().setName(name);
    }
    return cards;
}

std::u16string repeated(char16_t unit, std::size_t count) { return std::u16string(count, unit); }

const std::u16string k63 = repeated(u'A', 63);
// What remains of 63 units once the two of " 2" are taken off.
const std::u16string k61 = repeated(u'A', 61);
// 60 letters and one character outside the Basic Multilingual Plane (two units).
const std::u16string kEndsInPair = repeated(u'A', 60) + u"\U0001F600";

class UniqueCardNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(UniqueCardNameTest, GivesTheExpectedName) {
    const NameCase& c = GetParam();
    const std::u16string name = uniqueCardName(c.pasted, cardsNamed(c.present));
    // Compared as UTF-8 so that a failure prints readable text.
    EXPECT_EQ(store::utf16ToUtf8(name), store::utf16ToUtf8(c.expected));
    EXPECT_LE(name.size(), 63u);
}

// Visa 2 beside a card Visa 2 becomes Visa 3 even though plain Visa is free. kEndsInPair has 62
// units and would have 64 with " 2": dropping one unit would halve the pair, so both go and the
// result has 62.
const NameCase kCases[] = {
    {"EmptyCategoryKeepsTheName", u"Visa", {}, u"Visa"},
    {"NoClashKeepsTheName", u"Visa", {u"Mastercard", u"Visa 2"}, u"Visa"},
    {"NumberedNameWithoutClashStays", u"Visa 2", {u"Visa"}, u"Visa 2"},
    {"NextFreeNumber", u"Visa", {u"Visa", u"Visa 2"}, u"Visa 3"},
    {"NumberIsReplacedNotAppended", u"Visa 2", {u"Visa 2"}, u"Visa 3"},
    {"NumberIsReplacedPastTakenOnes", u"Visa 2", {u"Visa 2", u"Visa 3", u"Visa 4"}, u"Visa 5"},
    {"LeadingZerosAreANumber", u"Visa 07", {u"Visa 07"}, u"Visa 2"},
    {"OnlyDigitsIsNoNumber", u"2004", {u"2004"}, u"2004 2"},
    {"DigitsWithoutSpaceAreNoNumber", u"Visa2", {u"Visa2"}, u"Visa2 2"},
    {"CaseDiffersStillClashes", u"VISA", {u"visa"}, u"VISA 2"},
    {"CaseDiffersInNumberedNames", u"visa", {u"Visa", u"VISA 2"}, u"visa 3"},
    {"OnlyAsciiLettersFold", u"\u00C9mile", {u"\u00E9mile"}, u"\u00C9mile"},
    {"LongNameGivesUpItsEnd", k63, {k63}, k61 + u" 2"},
    {"LongNameFindsTheNextNumber", k63, {k63, k61 + u" 2"}, k61 + u" 3"},
    {"OverlongNameIsCutFirst", repeated(u'A', 70), {k63}, k61 + u" 2"},
    {"CutNeverSplitsACharacter", kEndsInPair, {kEndsInPair}, repeated(u'A', 60) + u" 2"},
};
INSTANTIATE_TEST_SUITE_P(Table, UniqueCardNameTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(UniqueCardNameCountTest, FindsAFreeNameBesideManyNumberedOnes) {
    std::vector<std::u16string> present{u"Visa"};
    // Numbers 2 to 200 are taken, so 17 gives way to 201.
    for (int n = 2; n <= 200; ++n) present.push_back(u"Visa " + store::utf8ToUtf16(std::to_string(n)));
    EXPECT_EQ(uniqueCardName(u"Visa 17", cardsNamed(present)), u"Visa 201");
}

}  // namespace
}  // namespace stashfolio::interchange
