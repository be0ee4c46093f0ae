// Passwords: when the tool asks for one, where it reads it from, how wrong ones are counted
// and how a wallet's lockout is kept.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "cli/password.h"
#include "store/lockout.h"
#include "cli_fixture.h"

namespace stashfolio::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace sec = store::security;

// The tests script the terminal: secrets and lines hold what the user will type, prompts and told
// collect what the tool asked and said, and present = false takes the terminal away.
class CliPasswordsTest : public CliTest {
protected:
    std::uint32_t vaultCard = 0;

    // A wallet with a protected category holding one card, and a plain one.
    void makeWalletWithVault() {
        createWallet();
        addCategory("Vault", true);
        addCategory("Plain");
        // The PIN is the value later tests reveal to show that the card was neither changed nor
        // lost.
        vaultCard = addCard("Vault", "500", "Visa", {"--field", "PIN=1234"});
        addCard("Plain", "512", "Shopping", {"--field", "Subject=milk"});
    }

    // Writes into the wallet, so one must exist already. The length is fixed at 10 minutes, which
    // the expected messages and the clock steps depend on. Asking at open is written as 0 unless
    // requested, replacing an earlier setting.
    void lockoutAfter(std::uint32_t attempts, bool askAtOpen = false) {
        setSecurity({{sec::kLockoutOn, 1}, {sec::kAttemptsAllowed, attempts}, {sec::kLockoutMinutes, 10},
                     {sec::kAskPasswordAtOpen, askAtOpen ? 1u : 0u}});
    }
};

TEST_F(CliPasswordsTest, CreateAsksTwiceOnTheTerminalAndTheQuestionsThere) {
    terminal.secrets = {"pw", "pw"};
    terminal.lines = {"y", "n"};
    const RunResult created = run({"create", wallet});
    ASSERT_EQ(created.code, 0) << created.err;
    EXPECT_THAT(terminal.prompts, ElementsAre("New password for " + wallet + ": ", "Repeat the new password: ",
                                              HasSubstr("Shall it start with a few common categories"),
                                              HasSubstr("Shall these categories be protected")));
    EXPECT_THAT(terminal.prompts[2], ::testing::StartsWith("New wallet: "));
    EXPECT_THAT(terminal.prompts[2], ::testing::EndsWith(" [y/N] "));
    EXPECT_THAT(terminal.prompts[3], ::testing::EndsWith(" [Y/n] "));
    const std::string listing = run({"ls", wallet}).out;
    EXPECT_THAT(listing, HasSubstr("Banking  [53249]\n"));
    EXPECT_THAT(listing, ::testing::Not(HasSubstr("protected")));
}

// The password comes on standard input here. With nobody to put the questions to, the tool takes
// no for an answer and adds no categories.
TEST_F(CliPasswordsTest, CreateWithoutATerminalOrAnswersStartsEmpty) {
    terminal.present = false;
    ASSERT_EQ(runWithPassword({"create", wallet}).code, 0);
    EXPECT_EQ(run({"ls", wallet}).out, "");
    EXPECT_TRUE(terminal.prompts.empty());
}

TEST_F(CliPasswordsTest, OptionsAnswerTheQuestionsWithoutAsking) {
    terminal.secrets = {"pw", "pw"};
    ASSERT_EQ(run({"create", wallet, "--default-categories"}).code, 0);
    EXPECT_EQ(terminal.prompts.size(), 2u);  // the two password prompts only
    EXPECT_THAT(run({"ls", wallet}).out, HasSubstr("Banking  [53249]  (protected)\n"));
}

struct FailedCreate {
    const char* name;
    std::vector<std::string> secrets;  // typed on the terminal
    bool fromStdin;                    // else with --password-stdin and this input
    std::string stdinText;
    const char* message;
};

// Test names show the case, not its bytes.
void PrintTo(const FailedCreate& c, std::ostream* out) { *out << c.name; }

// The parameter comes through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test base next to the one the fixture already has.
class CliFailedCreateTest : public CliPasswordsTest, public ::testing::WithParamInterface<FailedCreate> {};

// None of these leaves a file behind.
TEST_P(CliFailedCreateTest, RefusesWithExitFour) {
    const FailedCreate& c = GetParam();
    // An empty list stands for a user who leaves the prompt without typing a password.
    terminal.secrets = {c.secrets.begin(), c.secrets.end()};
    const RunResult created = c.fromStdin ? run({"--password-stdin", "create", wallet}, c.stdinText)
                                          : run({"create", wallet});
    EXPECT_EQ(created.code, 4);
    EXPECT_THAT(created.err, HasSubstr(c.message));
    // The password must be settled before the file is created, or a refused run would leave a
    // wallet the user has no password for.
    EXPECT_FALSE(std::filesystem::exists(wallet));
}

// 64 characters are one more than the 63 allowed, checked for both sources. On the terminal,
// giving up and an empty entry lead to the same message; on standard input, no bytes at all and a
// bare newline are told apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliFailedCreateTest,
    ::testing::Values(FailedCreate{"Mismatch", {"one", "two"}, false, "", "the passwords do not match"},
                      FailedCreate{"Cancelled", {}, false, "", "no password given"},
                      FailedCreate{"Empty", {""}, false, "", "no password given"},
                      FailedCreate{"TooLong", {std::string(64, 'x')}, false, "", "longer than 63"},
                      FailedCreate{"TooLongOnStdin", {}, true, std::string(64, 'x') + "\n", "longer than 63"},
                      FailedCreate{"NoInput", {}, true, "", "no password on standard input"},
                      FailedCreate{"EmptyLine", {}, true, "\n", "is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

struct PasswordLength {
    const char* name;
    std::string password;
    int code;
    bool warned;  // of a password the desktop program's new-password box cannot take
};

void PrintTo(const PasswordLength& c, std::ostream* out) { *out << c.name; }

class CliPasswordLengthTest : public CliPasswordsTest, public ::testing::WithParamInterface<PasswordLength> {};

// At most 63 bytes of UTF-8, the most a wallet uses; over 23 characters it is warned of, and
// the exit code stays.
TEST_P(CliPasswordLengthTest, RefusesMoreThanTheWalletUsesAndWarnsOfMoreThanTheDialogTakes) {
    const PasswordLength& c = GetParam();
    const RunResult created =
        run({"--password-stdin", "create", wallet, "--no-default-categories"}, c.password + "\n");
    EXPECT_EQ(created.code, c.code) << created.err;
    if (c.code != 0) {
        EXPECT_EQ(created.err, "stashfolio-cli: the password is longer than 63 bytes\n");
        EXPECT_FALSE(std::filesystem::exists(wallet));
        return;
    }
    const std::string warning = "stashfolio-cli: warning: the password has " +
                                std::to_string(c.password.size() - std::count_if(c.password.begin(), c.password.end(),
                                                                   [](char b) { return (b & 0xC0) == 0x80; })) +
                                " characters; it cannot be typed into a program that takes at most 23, as the "
                                "desktop program's new-password box does\n";
    EXPECT_EQ(created.err, c.warned ? warning : "");
    EXPECT_FALSE(openDirect(c.password)->file.isLocked());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CliPasswordLengthTest,
    ::testing::Values(PasswordLength{"TwentyThree", std::string(23, 'p'), 0, false},
                      PasswordLength{"TwentyFour", std::string(24, 'p'), 0, true},
                      PasswordLength{"SixtyThreeBytes", std::string(63, 'p'), 0, true},
                      PasswordLength{"SixtyFourBytes", std::string(64, 'p'), 4, false},
                      PasswordLength{"TwentyThreeTwoByteLetters", repeated("ü", 23), 0, false},
                      PasswordLength{"TwentyFourTwoByteLetters", repeated("ü", 24), 0, true},
                      PasswordLength{"TwentyOneThreeByteSigns", repeated("€", 21), 0, false},
                      PasswordLength{"TwentyTwoThreeByteSigns", repeated("€", 22), 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliPasswordsTest, PasswdWarnsOfALongNewPasswordAndChangesIt) {
    createWallet();
    const std::string longer(30, 'q');
    const RunResult changed = run({"--password-stdin", "passwd", wallet}, std::string(kPassword) + "\n" + longer + "\n");
    ASSERT_EQ(changed.code, 0) << changed.err;
    EXPECT_EQ(changed.out, "password changed\n");
    EXPECT_THAT(changed.err, HasSubstr("warning: the password has 30 characters"));
    EXPECT_FALSE(openDirect(longer)->file.isLocked());
}

// Of "pass word \n\n" the password is "pass word ": the space before the first newline counts, the
// second newline does not.
TEST_F(CliPasswordsTest, OneTrailingNewlineIsStrippedFromStandardInput) {
    ASSERT_EQ(run({"--password-stdin", "create", wallet, "--no-default-categories"}, "pass word \n\n").code, 0);
    // Opening the file with that exact string and finding it unlocked proves which password was
    // stored.
    auto direct = openDirect("pass word ");
    EXPECT_FALSE(direct->file.isLocked());
}

// With no terminal and no --password-stdin, a command that wanted a password would end with exit
// code 4. These list names, touch the open category or add a new protected one, which needs no
// existing secret.
TEST_F(CliPasswordsTest, NothingIsAskedWhereNoPasswordIsNeeded) {
    makeWalletWithVault();
    terminal.present = false;
    for (const auto& args : std::vector<std::vector<std::string>>{{"ls", wallet},
                                                                 {"info", wallet},
                                                                 {"show", wallet, "Shopping"},
                                                                 {"set", wallet, "Shopping", "--notes", "n"},
                                                                 {"add-category", wallet, "More", "--protected"},
                                                                 {"rename", wallet, "--category", "Plain", "Open"}}) {
        const RunResult result = run(args);
        // EXPECT rather than ASSERT, so one failing command does not hide the ones after it.
        EXPECT_EQ(result.code, 0) << args[0] << ": " << result.err;
    }
    EXPECT_TRUE(terminal.prompts.empty());
}

// A password given is checked even where none is needed, so a script learns of a wrong one.
TEST_F(CliPasswordsTest, LsChecksAGivenPassword) {
    makeWalletWithVault();
    const RunResult wrong = runWithPassword({"ls", wallet}, "wrong");
    EXPECT_EQ(wrong.code, 4);
    EXPECT_EQ(wrong.err, "stashfolio-cli: wrong password\n");
    // The check comes before any output: a wrong password must not leave half a listing on
    // standard output.
    EXPECT_EQ(wrong.out, "");
    const RunResult right = runWithPassword({"ls", wallet});
    EXPECT_EQ(right.code, 0) << right.err;
    EXPECT_THAT(right.out, HasSubstr("  Visa  ["));
}

// A password given on standard input is read and checked by every command that opens a
// wallet, before it does anything: a wrong one ends with exit code 4 and leaves the wallet
// and the folder as they were, whether or not the command needed it.
TEST_F(CliPasswordsTest, EveryCommandChecksAGivenPasswordFirst) {
    makeWalletWithVault();
    const std::string picture = folder.file("pic.png");
    writeFile(picture, {1, 2, 3, 4});
    ASSERT_EQ(run({"set", wallet, "Shopping", "--picture", picture, "--unchecked"}).code, 0);
    const std::string exported = folder.file("db.csv");
    std::ofstream(exported) << "\"Group\",\"Title\",\"Password\"\n\"Root/Web\",\"Mail\",\"pw\"\n";
    struct Case {
        std::vector<std::string> args;
        std::string moreInput;  // after the password
    };
    const Case cases[] = {
        {{"info", wallet}, ""},
        {{"ls", wallet}, ""},
        {{"show", wallet, "Shopping"}, ""},
        {{"show", wallet, "Visa"}, ""},
        {{"search", wallet, "milk"}, ""},
        {{"export", wallet, folder.file("out.txt")}, ""},
        {{"copy", wallet, folder.file("copy.stw")}, ""},
        {{"rebuild", wallet}, ""},
        {{"extract", wallet, "Shopping", "--picture", folder.file("out.png")}, ""},
        {{"add-category", wallet, "More"}, ""},
        {{"add-card", wallet, "--category", "Plain", "--form", "512", "--name", "Bread"}, ""},
        {{"set", wallet, "Shopping", "--notes-stdin"}, "notes\n"},
        {{"rename", wallet, "Shopping", "Groceries"}, ""},
        {{"rm", wallet, "--category", "Plain"}, ""},
        {{"import", wallet, exported}, ""},
        {{"passwd", wallet}, "new one\n"},
    };
    const auto before = fileBytes(wallet);
    const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(folder.path()), {}); };
    const auto entriesBefore = entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 2 ? " " + c.args[2] : ""));
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--password-stdin");
        const RunResult wrong = run(args, "wrong\n" + c.moreInput);
        EXPECT_EQ(wrong.code, 4);
        EXPECT_EQ(wrong.err, "stashfolio-cli: wrong password\n");
        EXPECT_EQ(wrong.out, "");
        EXPECT_EQ(fileBytes(wallet), before);
        EXPECT_EQ(entries(), entriesBefore);

        const RunResult right = run(args, std::string(kPassword) + "\n" + c.moreInput);
        EXPECT_EQ(right.code, 0) << right.err;
        writeFile(wallet, before);
        for (const auto& made : {"out.txt", "copy.stw", "home_new.stw", "out.png"}) {
            std::filesystem::remove(folder.file(made));
        }
    }
    EXPECT_TRUE(terminal.prompts.empty());
}

// Every command that reads or changes a protected category's cards asks; a wrong password
// is refused and leaves the file byte for byte as it was.
TEST_F(CliPasswordsTest, ProtectedCardsNeedThePasswordAndAWrongOneChangesNothing) {
    makeWalletWithVault();
    // The commands share one wallet, which works only because each is refused: if "rm" went
    // through, "Visa" would be missing for the later ones. The last three act on the category
    // instead of a card.
    const std::vector<std::vector<std::string>> commands{
        {"show", wallet, "Visa"},
        {"set", wallet, "Visa", "--field", "PIN=0000"},
        {"rename", wallet, "Visa", "Amex"},
        {"rm", wallet, "Visa"},
        {"add-card", wallet, "--category", "Vault", "--form", "512", "--name", "New"},
        {"rename", wallet, "--category", "Vault", "Safe"},
        {"rm", wallet, "--category", "Vault"},
    };
    // Taken after the setup and compared after each wrong password, so even a rewrite with equal
    // meaning would show.
    const auto before = fileBytes(wallet);
    for (const auto& args : commands) {
        const RunResult wrong = runWithPassword(args, "wrong");
        EXPECT_EQ(wrong.code, 4) << args[0];
        EXPECT_EQ(wrong.err, "stashfolio-cli: wrong password\n") << args[0];
        EXPECT_EQ(fileBytes(wallet), before) << args[0];

        // Without a terminal and without the option there is nowhere to read a password from, so
        // the tool refuses and names the option to use.
        terminal.present = false;
        const RunResult none = run(args);
        EXPECT_EQ(none.code, 4) << args[0];
        EXPECT_THAT(none.err, HasSubstr("use --password-stdin")) << args[0];
        terminal.present = true;
    }
    // The seven wrong passwords above do not stand in the way, as lockout is off in this wallet.
    // The PIN is still 1234, so the refused "set" to 0000 left no trace.
    const RunResult right = runWithPassword({"show", wallet, "Visa", "--reveal"});
    EXPECT_EQ(right.code, 0) << right.err;
    EXPECT_THAT(right.out, HasSubstr("\nPIN: 1234\n"));
}

TEST_F(CliPasswordsTest, TheTerminalAllowsReEntryUpToTheAttemptsAllowed) {
    makeWalletWithVault();  // lockout off, 5 attempts
    // The third entry is right, so two retries are announced and the command goes on as usual.
    terminal.secrets = {"bad", "worse", kPassword};
    const RunResult shown = run({"show", wallet, "Visa"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_THAT(terminal.told, ElementsAre("Wrong password, try again.", "Wrong password, try again."));

    terminal.secrets = {"1", "2", "3", "4", "5", kPassword};
    EXPECT_EQ(run({"show", wallet, "Visa"}).code, 4);
    EXPECT_EQ(terminal.secrets.size(), 1u);  // the sixth was never asked for
    // With lockout off, using up the attempts ends this run but puts no mark in the wallet.
    EXPECT_EQ(security()[sec::kLockedOut], 0u);
}

TEST_F(CliPasswordsTest, WrongPasswordsThatReachTheLimitStartALockout) {
    makeWalletWithVault();
    lockoutAfter(3);
    clock.setLocal({2026, 3, 2, 10, 14, 30, 5, 0});
    terminal.secrets = {"a", "b", "c", kPassword};
    const RunResult shown = run({"show", wallet, "Visa"});
    EXPECT_EQ(shown.code, 4);
    EXPECT_EQ(shown.err, "stashfolio-cli: wrong password; " + wallet + " is now locked out for 10 minutes\n");
    const auto settings = security();
    EXPECT_EQ(settings[sec::kLockedOut], 1u);
    EXPECT_EQ(store::lockoutStart(settings), clock.localNow());
}

// One wrong password fewer than the limit, then the right one: the wallet opens and no
// lock-out starts.
TEST_F(CliPasswordsTest, OneWrongPasswordShortOfTheLimitThenTheRightOneOpens) {
    makeWalletWithVault();
    lockoutAfter(3);
    terminal.secrets = {"a", "b", kPassword};
    const RunResult shown = run({"show", wallet, "Visa"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(security()[sec::kLockedOut], 0u);
}

TEST_F(CliPasswordsTest, WrongPasswordsAreCountedPerRun) {
    makeWalletWithVault();
    lockoutAfter(3);
    // Two runs with two wrong entries make four, more than the limit of 3, but neither run reaches
    // it alone. The count therefore lives in the run and not in the wallet.
    for (int run_ = 0; run_ < 2; ++run_) {
        terminal.secrets = {"a", "b"};  // then the user gives up
        EXPECT_EQ(run({"show", wallet, "Visa"}).code, 4);
    }
    EXPECT_EQ(security()[sec::kLockedOut], 0u);
    // The right password works at once, as no lockout was started.
    terminal.secrets = {kPassword};
    EXPECT_EQ(run({"show", wallet, "Visa"}).code, 0);
}

TEST_F(CliPasswordsTest, ALockoutRefusesEvenTheRightPasswordUntilItsTimeHasPassed) {
    makeWalletWithVault();
    lockoutAfter(1);
    const RunResult wrong = runWithPassword({"show", wallet, "Visa"}, "wrong");
    EXPECT_EQ(wrong.code, 4);
    EXPECT_THAT(wrong.err, HasSubstr("is now locked out for 10 minutes"));

    // 90 seconds before the end the lockout holds; nothing is read or asked.
    clock.advanceSeconds(8 * 60 + 30);
    const RunResult refused = runWithPassword({"show", wallet, "Visa"});
    EXPECT_EQ(refused.code, 4);
    EXPECT_EQ(refused.err, "stashfolio-cli: " + wallet +
                               " is locked out after too many wrong passwords, until 2026-01-01 00:10:00\n");
    terminal.secrets = {kPassword};
    EXPECT_EQ(run({"show", wallet, "Visa"}).code, 4);
    EXPECT_TRUE(terminal.prompts.empty());

    // A lock-out lasts its minutes to the second, as in the desktop program: 30 seconds before
    // its end it still holds, at its end it is over.
    clock.advanceSeconds(60);
    EXPECT_EQ(runWithPassword({"show", wallet, "Visa"}).code, 4);
    clock.advanceSeconds(30);
    const RunResult allowed = runWithPassword({"show", wallet, "Visa"});
    EXPECT_EQ(allowed.code, 0) << allowed.err;
}

TEST_F(CliPasswordsTest, AWalletThatAsksAtOpenNeedsThePasswordForEveryCommand) {
    makeWalletWithVault();
    setSecurity({{sec::kAskPasswordAtOpen, 1}});
    terminal.present = false;
    // "ls" needs no password on a wallet without this setting; here it fails because there is no
    // terminal to ask on and none was given.
    EXPECT_EQ(run({"ls", wallet}).code, 4);
    EXPECT_EQ(runWithPassword({"ls", wallet}, "wrong").code, 4);
    const RunResult listed = runWithPassword({"ls", wallet});
    EXPECT_EQ(listed.code, 0) << listed.err;
    // One password serves the open and the protected card.
    EXPECT_EQ(runWithPassword({"show", wallet, "Visa"}).code, 0);
}

TEST_F(CliPasswordsTest, AWalletThatAsksAtOpenIsRefusedAtOpenDuringALockout) {
    makeWalletWithVault();
    // Both settings together: the password is now checked at open, and one wrong entry there must
    // count towards the lockout as it does for a protected card.
    lockoutAfter(1, true);
    EXPECT_EQ(runWithPassword({"ls", wallet}, "wrong").code, 4);
    EXPECT_EQ(security()[sec::kLockedOut], 1u);
    // The right password, yet even a plain listing is refused while the lockout lasts.
    const RunResult refused = runWithPassword({"ls", wallet});
    EXPECT_EQ(refused.code, 4);
    EXPECT_THAT(refused.err, HasSubstr("locked out"));
    // The full 600 seconds, after which the same command works again.
    clock.advanceSeconds(10 * 60);
    EXPECT_EQ(runWithPassword({"ls", wallet}).code, 0);
}

TEST_F(CliPasswordsTest, PasswdReEnciphersWithTheNewPassword) {
    makeWalletWithVault();
    // Standard input carries the old password on the first line and the new one on the second. The
    // new one is not repeated, unlike on the terminal, where it is typed unseen.
    const RunResult changed = run({"--password-stdin", "passwd", wallet}, std::string(kPassword) + "\nnew one\n");
    ASSERT_EQ(changed.code, 0) << changed.err;
    EXPECT_EQ(changed.out, "password changed\n");
    // The old password must fail and the new one must still yield the PIN, which shows that the
    // card's data was carried over to the new password.
    EXPECT_EQ(runWithPassword({"show", wallet, "Visa"}, kPassword).code, 4);
    const RunResult shown = runWithPassword({"show", wallet, "Visa", "--reveal"}, "new one");
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("\nPIN: 1234\n"));
}

TEST_F(CliPasswordsTest, PasswdOnTheTerminalAsksTheOldOneThenTheNewOneTwice) {
    makeWalletWithVault();
    terminal.secrets = {kPassword, "next", "next"};
    ASSERT_EQ(run({"passwd", wallet}).code, 0);
    // The old password is asked first, so a user who does not know it never gets to choose a new
    // one.
    EXPECT_THAT(terminal.prompts, ElementsAre("Password for " + wallet + ": ", "New password: ",
                                              "Repeat the new password: "));

    // "next" is the current password by now. The two new entries differ, so the run fails and the
    // file keeps its bytes, with "next" still valid.
    terminal.secrets = {"next", "other", "typo"};
    const auto before = fileBytes(wallet);
    EXPECT_EQ(run({"passwd", wallet}).code, 4);
    EXPECT_EQ(fileBytes(wallet), before);
    EXPECT_EQ(runWithPassword({"show", wallet, "Visa"}, "next").code, 0);
}

}  // namespace
}  // namespace stashfolio::testing
