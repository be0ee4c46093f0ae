// Failures: each is one line on standard error with its own exit code, and none of them
// changes the wallet.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "cli_fixture.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs commands that have to fail and checks the exit code, the message and that the file is left
// alone. Tables of cases feed one parameterised test, which works on a small wallet made by SetUp;
// the later tests prepare files that are broken, missing or locked. The codes separate the causes:
// 1 for a refused request, 2 for wrong usage, 3 for something not found, 5 for a file that is no
// wallet and 6 for one that cannot be opened. The tables are built before a test has its wallet,
// so they hold this placeholder instead of a path.
constexpr const char* kWallet = "@WALLET";  // replaced by the test's wallet path

// The tables fill this struct by position, so the order of its fields must stay as it is.
struct FailureCase {
    // It becomes part of the test's name, so GoogleTest needs it to be unique within its suite and
    // made of letters, digits or underscores.
    const char* name;
    std::vector<std::string> args;
    int code;
    // Only a part of the message, found anywhere after the program's name.
    const char* message;
};

// Test names show the case, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class CliFailuresTest : public CliTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Cards gets the id 53249 and Visa the next one. The cases below count on these names and on
    // the category's id.
    void SetUp() override {
        createWallet();
        addCategory("Cards");
        addCard("Cards", "500", "Visa");
    }
};

TEST_P(CliFailuresTest, ReportsOneLineAndChangesNothing) {
    const FailureCase& c = GetParam();
    // The parameter is const and shared, so the path is put into a copy.
    std::vector<std::string> args = c.args;
    for (auto& arg : args) {
        // Comparing a std::string with the pointer compares the text, so a case that spells out
        // "@WALLET" is replaced as well.
        if (arg == kWallet) arg = wallet;
    }
    const auto before = fileBytes(wallet);
    const RunResult result = runWithPassword(args);
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_THAT(result.err, StartsWith("stashfolio-cli: "));
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(fileBytes(wallet), before);
}

INSTANTIATE_TEST_SUITE_P(
    Usage, CliFailuresTest,
    ::testing::Values(
        FailureCase{"NoCommand", {}, 2, "no command given"},
        FailureCase{"UnknownCommand", {"list", kWallet}, 2, "unknown command 'list'"},
        FailureCase{"UnknownGlobalOption", {"--verbose", "ls", kWallet}, 2, "unknown option --verbose"},
        FailureCase{"UnknownOption", {"ls", kWallet, "--all"}, 2, "ls: unknown option --all"},
        FailureCase{"MissingWallet", {"ls"}, 2, "missing argument"},
        FailureCase{"ExtraArgument", {"ls", kWallet, "more"}, 2, "unexpected argument 'more'"},
        FailureCase{"FlagWithValue", {"ls", kWallet, "--json=yes"}, 2, "--json takes no value"},
        FailureCase{"ValueMissing", {"set", kWallet, "Visa", "--notes"}, 2, "--notes needs a value"},
        FailureCase{"OptionTwice", {"set", kWallet, "Visa", "--notes", "a", "--notes", "b"}, 2, "given twice"},
        FailureCase{"NothingToSet", {"set", kWallet, "Visa"}, 2, "nothing to change"},
        FailureCase{"FieldWithoutValue", {"set", kWallet, "Visa", "--field", "PIN"}, 2, "--field needs ID=VALUE"},
        FailureCase{"AddCardWithoutForm", {"add-card", kWallet, "--category", "Cards", "--name", "x"}, 2,
                    "--form is needed"},
        FailureCase{"IconNotANumber", {"add-category", kWallet, "x", "--icon", "big"}, 2, "--icon needs a number"},
        FailureCase{"EmptyName", {"add-category", kWallet, ""}, 2, "a name must not be empty"},
        FailureCase{"RenameCategoryAndCard", {"rename", kWallet, "--category", "Cards", "Visa", "x"}, 2,
                    "rename takes"},
        FailureCase{"RmNothing", {"rm", kWallet}, 2, "rm takes"},
        FailureCase{"ProtectWithoutDefaults", {"create", "@WALLET", "--protect-defaults"}, 2,
                    "--protect-defaults needs --default-categories"},
        FailureCase{"SetCategoryNothing", {"set-category", kWallet, "Cards"}, 2, "nothing to change"},
        FailureCase{"SetCategoryBothWays", {"set-category", kWallet, "Cards", "--protected", "--unprotected"}, 2,
                    "--protected and --unprotected exclude each other"},
        FailureCase{"SetCategoryEmptyName", {"set-category", kWallet, "Cards", "--name", ""}, 2,
                    "a name must not be empty"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    NotFound, CliFailuresTest,
    ::testing::Values(
        FailureCase{"Card", {"show", kWallet, "Amex"}, 3, "no card 'Amex'"},
        FailureCase{"CardIdOfACategory", {"show", kWallet, "53249"}, 3, "no card '53249'"},
        FailureCase{"Category", {"add-card", kWallet, "--category", "Bank", "--form", "500", "--name", "x"}, 3,
                    "no category 'Bank'"},
        FailureCase{"Form", {"add-card", kWallet, "--category", "Cards", "--form", "999", "--name", "x"}, 3,
                    "no form '999'"},
        FailureCase{"FormByName", {"add-category", kWallet, "x", "--form", "Spaceship"}, 3, "no form 'Spaceship'"},
        FailureCase{"Field", {"set", kWallet, "Visa", "--field", "Colour=red"}, 3,
                    "form 'Credit card' has no field 'Colour'"},
        FailureCase{"FieldId", {"set", kWallet, "Visa", "--field", "600=x"}, 3, "has no field '600'"},
        FailureCase{"RenameCategory", {"rename", kWallet, "--category", "Bank", "x"}, 3, "no category 'Bank'"},
        FailureCase{"SetCategory", {"set-category", kWallet, "Bank", "--protected"}, 3, "no category 'Bank'"},
        FailureCase{"SetCategoryForm", {"set-category", kWallet, "Cards", "--form", "9999"}, 3, "9999"},
        FailureCase{"RemoveCard", {"rm", kWallet, "Amex"}, 3, "no card 'Amex'"}),
    [](const auto& info) { return std::string(info.param.name); });

// These are correct commands with existing files that are refused for what they would overwrite,
// hence code 1.
INSTANTIATE_TEST_SUITE_P(
    Other, CliFailuresTest,
    ::testing::Values(FailureCase{"CreateOverAWallet", {"create", kWallet}, 1, "already exists"},
                      FailureCase{"CopyOntoItself", {"copy", kWallet, kWallet}, 1, "is the wallet itself"}),
    [](const auto& info) { return std::string(info.param.name); });

class CliFilesTest : public CliTest {};

// The bytes are written to the wallet's path as they are, without any wallet being created first.
struct BrokenFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// Test names show the case, not its bytes.
void PrintTo(const BrokenFile& c, std::ostream* out) { *out << c.name; }

class CliBrokenFileTest : public CliTest, public ::testing::WithParamInterface<BrokenFile> {};

// A file that is no wallet is refused and left exactly as it is; an empty one in particular
// is not taken for a new wallet.
TEST_P(CliBrokenFileTest, IsNotAWallet) {
    writeFile(wallet, GetParam().bytes);
    // Even rebuild, which copes with damaged records, needs a file that begins as a wallet does.
    for (const char* command : {"ls", "info", "rebuild"}) {
        const RunResult result = run({command, wallet});
        EXPECT_EQ(result.code, 5) << command;
        EXPECT_THAT(result.err, HasSubstr("is not a wallet")) << command;
        EXPECT_EQ(fileBytes(wallet), GetParam().bytes) << command;
    }
}

// Short is one byte less than the 844 of a wallet without records. Text is long enough, so it has
// to be refused for its content and not its size.
INSTANTIATE_TEST_SUITE_P(Files, CliBrokenFileTest,
                         ::testing::Values(BrokenFile{"Empty", {}}, BrokenFile{"Short", std::vector<std::uint8_t>(843, 0)},
                                           BrokenFile{"Text", std::vector<std::uint8_t>(2000, 'a')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliFilesTest, AWalletWithAWrongSignatureIsNotAWallet) {
    createWallet();
    auto bytes = fileBytes(wallet);
    // One changed bit in the fourth byte is enough, though the size and everything else are still
    // those of a real wallet.
    bytes[3] ^= 0x20;
    writeFile(wallet, bytes);
    const RunResult result = run({"ls", wallet});
    EXPECT_EQ(result.code, 5);
    EXPECT_EQ(result.err, "stashfolio-cli: " + wallet + " is not a wallet\n");
}

TEST_F(CliFilesTest, AMissingFileIsNotCreated) {
    const RunResult result = run({"ls", wallet});
    EXPECT_EQ(result.code, 6);
    EXPECT_EQ(result.err, "stashfolio-cli: cannot open " + wallet + ": no such file\n");
    EXPECT_FALSE(std::filesystem::exists(wallet));
    // A folder in place of a wallet also ends with code 6, as a file that cannot be opened.
    EXPECT_EQ(run({"info", folder.path().string()}).code, 6);
}

// The lock a wallet holds while it is open refuses a second open at once, in this process as
// in another.
TEST_F(CliFilesTest, AWalletInUseIsRefused) {
    createWallet();
    const auto held = files.openExclusive(wallet);
    ASSERT_TRUE(held);
    const RunResult result = run({"ls", wallet});
    EXPECT_EQ(result.code, 6);
    EXPECT_EQ(result.err, "stashfolio-cli: cannot open " + wallet +
                              ": it is in use by another program; close it in the desktop program or the other "
                              "command, or let this one wait with --wait SECONDS\n");
    EXPECT_EQ(runWithPassword({"create", folder.file("other.stw"), "--no-default-categories"}).code, 0);
}

TEST_F(CliFilesTest, AnEmptyFileInUseCannotBecomeAWallet) {
    writeFile(wallet, {});
    const auto held = files.openExclusive(wallet);
    ASSERT_TRUE(held);
    // Without the lock create would fill this empty file and succeed, so the code 6 comes from the
    // lock alone.
    const RunResult result = runWithPassword({"create", wallet, "--no-default-categories"});
    EXPECT_EQ(result.code, 6);
    EXPECT_THAT(result.err, HasSubstr("in use"));
}

TEST_F(CliFilesTest, TheToolsAndTheCommandsHelp) {
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.out, HasSubstr("  show          Show a card's fields, notes, picture and sound.\n"));
    EXPECT_THAT(help.out, HasSubstr("  6  input/output"));
    EXPECT_EQ(help.err, "");

    const RunResult command = run({"add-card", "--help"});
    EXPECT_EQ(command.code, 0);
    EXPECT_THAT(command.out, StartsWith("Usage: stashfolio-cli [--password-stdin] [--wait SECONDS] add-card WALLET --category CAT"));
    EXPECT_THAT(command.out, HasSubstr("  --field ID=VALUE           a field's value; may be repeated\n"));

    const RunResult usage = run({"show", wallet});
    EXPECT_EQ(usage.code, 2);
    EXPECT_EQ(usage.err, "stashfolio-cli: show: missing argument\n"
                         "Usage: stashfolio-cli show WALLET CARD [--reveal] [--json]\n"
                         "Try 'stashfolio-cli show --help' for more information.\n");
}

}  // namespace
}  // namespace stashfolio::testing
