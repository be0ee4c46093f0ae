// Field values and notes that never appear on the command line: from standard input, after
// the password when that comes from there too, or typed on the terminal without echo.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "cli_fixture.h"

namespace stashfolio::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test a wallet with one protected and one plain category, so the same command can be
// run with and without a card that needs the password.
class CliValueSourcesTest : public CliTest {
protected:
    void SetUp() override {
        createWallet();
        addCategory("Vault", true);
        addCategory("Plain");
    }

    // Builds the arguments and runs nothing, so a caller can still put --password-stdin in front.
    // `extra` keeps its order, which decides the field that gets each input line.
    std::vector<std::string> addVisa(const std::string& category, std::vector<std::string> extra) {
        std::vector<std::string> args{"add-card", wallet, "--category", category, "--form", "500", "--name", "Visa"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // The card as `show --reveal` prints it, or its error.
    std::string shown(const std::string& card) {
        // A failed command gives its error text back, so a substring check that fails on it prints
        // the reason.
        const RunResult result = runWithPassword({"show", wallet, card, "--reveal"});
        return result.code == 0 ? result.out : result.err;
    }
};

// `input` must start with the password line exactly when `passwordFromStdin` is true; otherwise
// that line would be taken as the PIN.
struct FromStdin {
    std::string name;
    std::string category;
    bool passwordFromStdin;
    std::string input;
};

// googletest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const FromStdin& c, std::ostream* out) { *out << c.name; }

class CliValuesFromStdinTest : public CliValueSourcesTest, public ::testing::WithParamInterface<FromStdin> {};

// The same lines land in the same places whether or not the card needs the password: with
// --password-stdin the first line is always the password.
TEST_P(CliValuesFromStdinTest, FieldsInOptionOrderThenTheNotes) {
    const FromStdin& c = GetParam();
    // Issuer stands between the two --field-stdin options but brings its own value, so it takes no
    // input line: 4321 goes to PIN, the next line to Card type and the rest to the notes.
    std::vector<std::string> args = addVisa(c.category, {"--field-stdin", "PIN", "--field", "Issuer=Bank",
                                                         "--field-stdin", "Card type", "--notes-stdin"});
    if (c.passwordFromStdin) args.insert(args.begin(), "--password-stdin");
    terminal.secrets = {kPassword};
    const RunResult added = run(args, c.input);
    ASSERT_EQ(added.code, 0) << added.err;
    // Values line up after the longest label: "Card type:" takes 10 characters and a space, so
    // "PIN:" is followed by 7 spaces. The empty line inside the notes survives as bare
    // indentation.
    EXPECT_THAT(shown("Visa"), HasSubstr("PIN:       4321\nIssuer:    Bank\nCard type: gold card\n\n"
                                         "Notes:\n  first line\n  \n  last line\n"));
}

// The third input has no line end after its last line, yet must show the same notes. The names go
// into the test names, so they must be unique and plain letters or digits.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CliValuesFromStdinTest,
    ::testing::Values(
        FromStdin{"ProtectedWithPassword", "Vault", true, "correct horse\n4321\ngold card\nfirst line\n\nlast line\n"},
        FromStdin{"PlainWithPassword", "Plain", true, "correct horse\n4321\ngold card\nfirst line\n\nlast line\n"},
        FromStdin{"ProtectedPasswordOnTheTerminal", "Vault", false, "4321\ngold card\nfirst line\n\nlast line"},
        FromStdin{"PlainWithoutPassword", "Plain", false, "4321\ngold card\nfirst line\n\nlast line\n"}),
    [](const ::testing::TestParamInfo<FromStdin>& info) { return info.param.name; });

// Nothing is added, and nothing is read or asked before the command line is known to be good.
TEST_F(CliValueSourcesTest, BadSourcesAddNothing) {
    struct Case {
        std::vector<std::string> extra;
        std::string input;
        int code;
        std::string message;
    };
    // The exit code tells the cause: 1 when the input runs out, 2 for options that contradict each
    // other, 3 for the refused field name, 4 for a wrong password. In the first row the PIN has
    // its line and only Issuer finds none, and still no card may be stored.
    const Case cases[] = {
        {{"--field-stdin", "PIN", "--field-stdin", "Issuer"}, "correct horse\n4321\n", 1,
         "standard input ends before the value of field 'Issuer'"},
        {{"--field-stdin", "Colour"}, "correct horse\nred\n", 3, "Colour"},
        {{"--notes", "a", "--notes-stdin"}, "correct horse\nb\n", 2, "give the notes one way"},
        {{"--notes-stdin", "--notes-ask"}, "correct horse\nb\n", 2, "give the notes one way"},
        {{"--field-stdin", "PIN"}, "wrong\n4321\n", 4, "wrong password"},
    };
    const auto before = fileBytes(wallet);
    for (const Case& c : cases) {
        std::vector<std::string> args = addVisa("Plain", c.extra);
        args.insert(args.begin(), "--password-stdin");
        const RunResult added = run(args, c.input);
        EXPECT_EQ(added.code, c.code) << c.message;
        EXPECT_THAT(added.err, HasSubstr(c.message));
        EXPECT_EQ(fileBytes(wallet), before) << c.message;
    }
    EXPECT_TRUE(terminal.prompts.empty());
}

// A read of standard input that fails is no end of it: the command fails, adds and changes
// nothing, and says so, wherever the read fails.
TEST_F(CliValueSourcesTest, AFailedReadOfStandardInputChangesNothing) {
    addCard("Plain", "500", "Amex", {"--notes", "old"});
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string readBeforeFailing;
    };
    const std::string pw = std::string(kPassword) + "\n";
    const std::string longNotes(5000, 'n');
    const Case cases[] = {
        {"notes", addVisa("Plain", {"--notes-stdin"}), longNotes},
        {"notes after the password", addVisa("Plain", {"--password-stdin", "--notes-stdin"}), pw + longNotes},
        {"a field's line", addVisa("Plain", {"--field-stdin", "PIN"}), "43"},
        {"the password", addVisa("Vault", {"--password-stdin", "--field-stdin", "PIN"}), "correct"},
        {"no password at all", addVisa("Plain", {"--password-stdin"}), ""},
        {"set's notes", {"set", wallet, "Amex", "--notes-stdin"}, "new notes\n"},
        {"the password of ls", {"--password-stdin", "ls", wallet}, ""},
    };
    const auto before = fileBytes(wallet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingInput failing(c.readBeforeFailing);
        std::istream in(&failing);
        const RunResult result = runReading(c.args, in);
        EXPECT_EQ(result.code, 6);
        EXPECT_EQ(result.err, "stashfolio-cli: cannot read standard input\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(fileBytes(wallet), before);
    }
}

TEST_F(CliValueSourcesTest, AskedValuesAreTypedTwiceWithoutEcho) {
    // Answers are used up in the order of the questions: the password first, then each value
    // twice.
    terminal.secrets = {kPassword, "4321", "4321", "call the bank", "call the bank"};
    const RunResult added = run(addVisa("Vault", {"--field-ask", "PIN", "--notes-ask"}));
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_THAT(terminal.prompts,
                ElementsAre("Password for " + wallet + ": ", "Type the value of field 'PIN': ",
                            "Repeat the value of field 'PIN': ", "Type the notes: ", "Repeat the notes: "));
    EXPECT_THAT(shown("Visa"), HasSubstr("PIN: 4321\n\nNotes:\n  call the bank\n"));

    const auto before = fileBytes(wallet);
    terminal.secrets = {kPassword, "0000", "0001"};
    const RunResult differ = run({"set", wallet, "Visa", "--field-ask", "PIN"});
    EXPECT_EQ(differ.code, 1);
    EXPECT_THAT(differ.err, HasSubstr("the two entries of the value of field 'PIN' differ"));
    terminal.present = false;
    // The password gets through without a terminal, so the error is about the field value.
    const RunResult none = runWithPassword({"set", wallet, "Visa", "--field-ask", "PIN"});
    EXPECT_EQ(none.code, 1);
    EXPECT_THAT(none.err, HasSubstr("no terminal to ask for the value of field 'PIN'"));
    EXPECT_EQ(fileBytes(wallet), before);
}

// set changes only what it reads; an empty line clears a field, and notes replace the old.
TEST_F(CliValueSourcesTest, SetTakesValuesFromStdinAfterThePassword) {
    addCard("Vault", "500", "Visa", {"--field", "PIN=1234", "--field", "Issuer=Bank", "--notes", "old"});
    // After the password, 9876 goes to PIN, the empty line to Issuer and the rest to the notes.
    const RunResult set = run({"--password-stdin", "set", wallet, "Visa", "--field-stdin", "PIN", "--field-stdin",
                               "Issuer", "--notes-stdin"},
                              std::string(kPassword) + "\n9876\n\nnew notes\n");
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_THAT(shown("Visa"), HasSubstr("\nPIN: 9876\n\nNotes:\n  new notes\n"));
    EXPECT_THAT(shown("Visa"), ::testing::Not(HasSubstr("Issuer")));
}

}  // namespace
}  // namespace stashfolio::testing
