// The tool's small parts on their own: JSON strings, the argument parser and the line
// editing of a password typed without echo.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sstream>

#include "cli/args.h"
#include "cli/json.h"
#include "cli/terminal.h"
#include "cli/texts.h"

namespace stashfolio::cli {
namespace {

// One case: quoted is the whole expected result, with the surrounding quotation marks.
struct Quoting {
    std::string text;
    std::string quoted;
};

// GoogleTest prints the parameter when a case fails. The quoted form is used because the raw text
// holds control bytes that would upset the output.
void PrintTo(const Quoting& c, std::ostream* out) { *out << c.quoted; }

class CliJsonQuotingTest : public ::testing::TestWithParam<Quoting> {};

TEST_P(CliJsonQuotingTest, EscapesWhatJsonNeeds) { EXPECT_EQ(jsonQuoted(GetParam().text), GetParam().quoted); }

// The explicit lengths matter: built from the literal alone, "nul\0here" would end at the NUL and
// test only "nul". Some literals are split because a hex escape swallows every hex digit after it,
// so "\x9B" has to be closed before "1m". A character above U+FFFF is escaped as a surrogate pair:
// for U+E0001, 0xE0001 - 0x10000 = 0xD0001, whose upper ten bits give d800 + 340 = db40 and lower
// ten dc00 + 1 = dc01. A byte that is not UTF-8 becomes U+FFFD, the bytes EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Strings, CliJsonQuotingTest,
    ::testing::Values(Quoting{"plain", "\"plain\""}, Quoting{"say \"hi\"", R"("say \"hi\"")"},
                      Quoting{"C:\\path", R"("C:\\path")"}, Quoting{"a\nb\rc\td", R"("a\nb\rc\td")"},
                      Quoting{"\b\f", R"("\b\f")"}, Quoting{std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
                      Quoting{std::string("nul\0here", 8), R"("nul\u0000here")"},
                      Quoting{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91\""},
                      Quoting{"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""}, Quoting{"/", "\"/\""},
                      // C1 and format controls: kept exactly, but never raw in the output.
                      Quoting{"\xC2\x9B" "1m", R"("\u009b1m")"},
                      Quoting{"abc\xE2\x80\xAE" "fdp.exe", R"("abc\u202efdp.exe")"},
                      Quoting{"tag\xF3\xA0\x80\x81", R"("tag\udb40\udc01")"}));

// One case for printable(). The name also becomes part of the test's name, so it must be unique
// and made of letters and digits.
struct Shown {
    std::string name;
    std::string text;
    bool keepLines;
    std::string shown;
};

void PrintTo(const Shown& c, std::ostream* out) { *out << c.name; }

class CliPrintableTest : public ::testing::TestWithParam<Shown> {};

// With keepLines, "a\rb\nc\td" becomes "a?b\nc\td"; without it, "a?b?c?d". The carriage return
// goes either way, since it would let later text overwrite the start of the line. A multi-byte
// character gives one "?", not one for each byte, while a stray byte such as \xFF turns into
// U+FFFD instead.
TEST_P(CliPrintableTest, LeavesNothingATerminalWouldActOn) {
    EXPECT_EQ(printable(GetParam().text, GetParam().keepLines), GetParam().shown);
}

// Every character the terminal could act on or that hides or reorders text is one "?"; the
// characters around the format-control ranges stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, CliPrintableTest,
    ::testing::Values(
        Shown{"Plain", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91", false, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91"},
        Shown{"EscapeAndDelete", "a\x1b[2Jb\x7F", false, "a?[2Jb?"},
        Shown{"LinesOnlyWhenKept", "a\rb\nc\td", false, "a?b?c?d"},
        Shown{"LinesKept", "a\rb\nc\td", true, "a?b\nc\td"},
        Shown{"C1", "x\xC2\x9B" "31m\xC2\x85", false, "x?31m?"},
        Shown{"RightToLeftOverride", "invoice\xE2\x80\xAE" "fdp.exe", false, "invoice?fdp.exe"},
        Shown{"Embeddings", "\xE2\x80\xAA" "a\xE2\x80\xAB" "b\xE2\x80\xAC" "c\xE2\x80\xAD", false, "?a?b?c?"},
        Shown{"Isolates", "\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9", false, "?a?b?c?"},
        Shown{"Marks", "\xE2\x80\x8E" "a\xE2\x80\x8F" "b\xD8\x9C", false, "?a?b?"},
        Shown{"ZeroWidthAndByteOrderMark", "Ba\xE2\x80\x8Bnk\xEF\xBB\xBF", false, "Ba?nk?"},
        Shown{"SoftHyphenAndTag", "x\xC2\xAD" "y\xF3\xA0\x80\x81", false, "x?y?"},
        Shown{"NeighboursStay", "\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xB0\xEF\xBB\xBE", false,
              "\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xB0\xEF\xBB\xBE"},
        Shown{"NotUtf8BecomesReplacement", "a\xFF" "b", false, "a\xEF\xBF\xBD" "b"}),
    [](const ::testing::TestParamInfo<Shown>& info) { return info.param.name; });

TEST(CliJsonTest, KeepsKeysInTheOrderTheyWereSet) {
    Json root = Json::object();
    root.set("z", 1u);
    // set() hands back the value now stored in root, so the push lands inside the document and not
    // in a copy.
    root.set("a", Json::array()).push(true);
    root.set("m", Json());
    root.set("n", -3);
    root.set("e", Json::object());
    std::ostringstream out;
    root.write(out);
    // The keys come out as z, a, m, n, e, not sorted. A filled array takes one line for each
    // element, two spaces deeper, while an empty object stays "{}" on its line.
    EXPECT_EQ(out.str(), "{\n  \"z\": 1,\n  \"a\": [\n    true\n  ],\n  \"m\": null,\n  \"n\": -3,\n  \"e\": {}\n}\n");
}

// --json is a plain switch, the other two take a value, and --field is the one marked true, which
// the tests give twice.
ArgSpec sampleSpec() {
    return {{{"--json", "", false, ""}, {"--field", "ID=VALUE", true, ""}, {"--name", "NAME", false, ""}}, 1, 2};
}

// Only the first "=" parts name and value, so "--field=b=2" yields "b=2". Repeated values keep
// their order, and "card" is still a positional although options stand before it.
TEST(CliArgsTest, TakesOptionsAnywhereInBothSpellings) {
    const std::vector<std::string> args{"--field", "a=1", "w.stw", "--field=b=2", "--json", "--name=x", "card"};
    auto parsed = parseArguments(sampleSpec(), args);
    // This has to be an ASSERT: the lines below reach into parsed, which holds arguments only on
    // success.
    ASSERT_TRUE(parsed.ok()) << parsed.failure().message;
    EXPECT_THAT(parsed->positionals(), ::testing::ElementsAre("w.stw", "card"));
    EXPECT_THAT(parsed->values("--field"), ::testing::ElementsAre("a=1", "b=2"));
    EXPECT_TRUE(parsed->has("--json"));
    EXPECT_EQ(parsed->value("--name"), "x");
    EXPECT_FALSE(parsed->has("--help"));
}

// The "--" itself is dropped; the "--json" behind it counts as a positional and does not set the
// option.
TEST(CliArgsTest, TwoDashesEndTheOptions) {
    const std::vector<std::string> args{"w.stw", "--", "--json"};
    auto parsed = parseArguments(sampleSpec(), args);
    ASSERT_TRUE(parsed.ok());
    EXPECT_THAT(parsed->positionals(), ::testing::ElementsAre("w.stw", "--json"));
    EXPECT_FALSE(parsed->has("--json"));
}

// The short form is reported under "--help", although sampleSpec() does not list that option.
TEST(CliArgsTest, HelpNeedsNoOtherArgument) {
    const std::vector<std::string> args{"-h"};
    auto parsed = parseArguments(sampleSpec(), args);
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(parsed->has("--help"));
}

// 4294967295 is 2^32 - 1, the largest value accepted; one more is refused instead of wrapping to
// 0. A bad character refuses the whole text, so "12a" is not read as 12, and empty text is not 0.
TEST(CliArgsTest, DecimalsAreWholeUnsigned32BitNumbers) {
    EXPECT_EQ(parseDecimal("53249"), 53249u);
    EXPECT_EQ(parseDecimal("4294967295"), 4294967295u);
    EXPECT_EQ(parseDecimal("4294967296"), std::nullopt);
    EXPECT_EQ(parseDecimal("-1"), std::nullopt);
    EXPECT_EQ(parseDecimal("12a"), std::nullopt);
    EXPECT_EQ(parseDecimal(""), std::nullopt);
}

// One case: the bytes typed, then the state and the line the editor must end up with.
struct Typing {
    const char* name;
    std::string bytes;
    SecretLineEditor::State state;
    std::string line;
};

// Test names show the case, not its bytes.
void PrintTo(const Typing& c, std::ostream* out) { *out << c.name; }

class CliSecretLineEditorTest : public ::testing::TestWithParam<Typing> {};

TEST_P(CliSecretLineEditorTest, AppliesTheEditingKeys) {
    SecretLineEditor editor{SecretLineEditor::Keys{}};
    // Bytes are still fed after the editor is done or cancelled, which the Interrupt and
    // NothingAfterEnter cases rely on. The cast keeps bytes such as \xC3 within 0 to 255 where
    // plain char is signed.
    for (const char c : GetParam().bytes) editor.feed(static_cast<unsigned char>(c));
    EXPECT_EQ(editor.state(), GetParam().state);
    // take() gives an empty line unless Enter ended it: "secr" without Enter yields "".
    EXPECT_EQ(editor.take().view(), GetParam().line);
}

using State = SecretLineEditor::State;
// Erasing works on characters: in "caf\xC3\xA9\x7f" one backspace removes both bytes of the last
// character, leaving "caf", and the "e" makes "cafe". Byte \x04 cancels only on an empty line and
// is dropped in "ab\x04c". After \x03 a later newline cannot turn Cancelled into Done.
INSTANTIATE_TEST_SUITE_P(
    Keys, CliSecretLineEditorTest,
    ::testing::Values(Typing{"Enter", "secret\n", State::Done, "secret"},
                      Typing{"Return", "secret\r", State::Done, "secret"},
                      Typing{"StillTyping", "secr", State::Reading, ""},
                      Typing{"Backspace", "secrx\x7f" "et\n", State::Done, "secret"},
                      Typing{"BackspaceWholeCharacter", "caf\xC3\xA9\x7f" "e\n", State::Done, "cafe"},
                      Typing{"BackspaceOnEmpty", "\x7f\x08ok\n", State::Done, "ok"},
                      Typing{"Kill", "wrong\x15right\n", State::Done, "right"},
                      Typing{"Interrupt", "secr\x03" "et\n", State::Cancelled, ""},
                      Typing{"EndOfInputOnEmpty", "\x04", State::Cancelled, ""},
                      Typing{"EndOfInputIgnoredMidLine", "ab\x04" "c\n", State::Done, "abc"},
                      Typing{"OtherControlsDropped", "a\x1b" "b\tc\n", State::Done, "abc"},
                      Typing{"NothingAfterEnter", "a\nb", State::Done, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stashfolio::cli
