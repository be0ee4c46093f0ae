// The merge command and the notes on conflict copies, through the tool's commands on real
// files, and once through the built program.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "cli_fixture.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kOtherPassword = "battery staple";

// A wallet and its conflict copy: both start alike, then each gets its own changes.
class CliMergeTest : public CliTest {
protected:
    std::string copy = folder.file("home.sync-conflict-20261218-104237-ABCDEF7.stw");

    void SetUp() override {
        createWallet();
        addCategory("Bank");
        addCategory("Secrets", true);
        addCard("Bank", "500", "Mail", {"--notes", "mail v1"});
        std::filesystem::copy_file(wallet, copy);
        clock.advanceSeconds(60);
    }

    // Runs a command on the conflict copy in place of the wallet.
    void onCopy(const std::function<void()>& step) {
        std::swap(wallet, copy);
        step();
        std::swap(wallet, copy);
    }

    std::string listing() {
        const RunResult listed = runWithPassword({"ls", wallet});
        EXPECT_EQ(listed.code, 0) << listed.err;
        return listed.out;
    }

    std::string notesOf(const std::string& card) {
        const RunResult shown = runWithPassword({"show", wallet, card, "--json"});
        EXPECT_EQ(shown.code, 0) << shown.err;
        return shown.out;
    }
};

TEST_F(CliMergeTest, ADryRunTellsWhatAMergeThenDoesAndASecondMergeFindsNothing) {
    onCopy([&] {
        addCard("Bank", "500", "PIN", {"--notes", "1234"});
        addCard("Secrets", "500", "Safe", {"--notes", "s3cret"});
    });
    ASSERT_EQ(runWithPassword({"set", wallet, "Mail", "--notes", "mine"}).code, 0);
    clock.advanceSeconds(3600);
    onCopy([&] { ASSERT_EQ(runWithPassword({"set", wallet, "Mail", "--notes", "theirs"}).code, 0); });
    const auto before = fileBytes(wallet);
    const auto copyBefore = fileBytes(copy);

    const RunResult dry = runWithPassword({"merge", wallet, copy, "--dry-run", "--json"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_THAT(dry.out, HasSubstr("\"dryRun\": true"));
    EXPECT_THAT(dry.out, HasSubstr("\"name\": \"PIN\""));
    EXPECT_THAT(dry.out, HasSubstr("\"name\": \"Safe\""));
    EXPECT_THAT(dry.out, HasSubstr("\"keptFrom\": \"other\""));
    EXPECT_THAT(dry.out, HasSubstr("\"copyName\": \"Mail (other copy, 2026-01-01 00:01)\""));
    EXPECT_EQ(fileBytes(wallet), before);

    const RunResult merged = runWithPassword({"merge", wallet, copy});
    ASSERT_EQ(merged.code, 0) << merged.err;
    EXPECT_THAT(merged.out, HasSubstr("added card      Bank / PIN"));
    EXPECT_THAT(merged.out, HasSubstr("added card      Secrets / Safe"));
    EXPECT_THAT(merged.out, HasSubstr("kept twice      Bank / Mail"));
    EXPECT_THAT(merged.out, HasSubstr("Bank / Mail (other copy, 2026-01-01 00:01)"));
    EXPECT_EQ(fileBytes(copy), copyBefore);
    EXPECT_THAT(notesOf("Mail"), HasSubstr("theirs"));
    EXPECT_THAT(notesOf("Mail (other copy, 2026-01-01 00:01)"), HasSubstr("mine"));
    EXPECT_THAT(notesOf("Safe"), HasSubstr("s3cret"));

    const auto after = fileBytes(wallet);
    const RunResult again = runWithPassword({"merge", wallet, copy});
    EXPECT_EQ(again.code, 0);
    EXPECT_THAT(again.out, HasSubstr("nothing to merge"));
    EXPECT_EQ(fileBytes(wallet), after);
}

TEST_F(CliMergeTest, TheOthersPasswordIsAskedOnlyWhenTheWalletsDoesNotOpenIt) {
    onCopy([&] {
        ASSERT_EQ(run({"--password-stdin", "passwd", wallet}, std::string(kPassword) + "\n" + kOtherPassword + "\n").code, 0);
        ASSERT_EQ(run({"--password-stdin", "add-card", wallet, "--category", "Secrets", "--form", "500", "--name",
                       "Safe", "--notes", "s3cret"},
                      std::string(kOtherPassword) + "\n").code, 0);
    });
    terminal.secrets = {kPassword, kOtherPassword};
    const RunResult merged = run({"merge", wallet, copy}, {});
    ASSERT_EQ(merged.code, 0) << merged.err;
    ASSERT_EQ(terminal.prompts.size(), 3u);  // the two passwords and the question about the copy
    EXPECT_THAT(terminal.prompts[1], HasSubstr(copy));
    EXPECT_THAT(notesOf("Safe"), HasSubstr("s3cret"));

    // From standard input, the second line is the other's password; the wallet's opens it not.
    const RunResult wrong = run({"--password-stdin", "merge", wallet, copy}, std::string(kPassword) + "\nnope\n");
    EXPECT_EQ(wrong.code, 4);
    EXPECT_THAT(wrong.err, HasSubstr("wrong password"));
}

TEST_F(CliMergeTest, ADamagedOtherAnotherFileAndTheWalletItselfAreRefusedAndNothingChanges) {
    const std::string link = folder.file("link.stw");
    std::filesystem::create_symlink(wallet, link);
    auto damaged = fileBytes(copy);
    damaged.insert(damaged.end(), 300, 0x55);
    damaged.insert(damaged.end(), damaged.begin() + store::format::kHeaderSize,
                   damaged.begin() + store::format::kHeaderSize + store::format::kRecordSize);
    writeFile(folder.file("damaged.stw"), damaged);
    writeFile(folder.file("text.stw"), {'n', 'o', 't', 'e', 's'});
    struct Refusal {
        std::string other;
        int code;
        std::string message;
    };
    const std::vector<Refusal> cases = {
        {folder.file("damaged.stw"), 5,
         folder.file("damaged.stw") + " is damaged behind its last record, so the merge was refused"},
        {folder.file("text.stw"), 5, folder.file("text.stw") + " is not a wallet"},
        {link, 1, link + " is the wallet " + wallet + " itself"},
        {wallet, 1, wallet + " is the wallet " + wallet + " itself"},
        {folder.file("missing.stw"), 6, "no such file"},
    };
    const auto before = fileBytes(wallet);
    for (const auto& c : cases) {
        for (const char* mode : {"--dry-run", "--json"}) {
            const RunResult refused = runWithPassword({"merge", wallet, c.other, mode});
            EXPECT_EQ(refused.code, c.code) << c.other;
            EXPECT_THAT(refused.err, HasSubstr(c.message));
            EXPECT_EQ(refused.out, "");
            EXPECT_EQ(fileBytes(wallet), before);
        }
    }
}

TEST_F(CliMergeTest, AMergedConflictCopyIsRemovedWhenTheUserSaysSo) {
    onCopy([&] { addCard("Bank", "500", "PIN"); });
    terminal.secrets = {kPassword};
    terminal.lines = {"n"};
    ASSERT_EQ(run({"merge", wallet, copy}).code, 0);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_THAT(terminal.prompts.back(), HasSubstr("Remove the copy? [y/N]"));

    terminal.secrets = {kPassword};
    terminal.lines = {"y"};
    const RunResult removed = run({"merge", wallet, copy});
    ASSERT_EQ(removed.code, 0) << removed.err;
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_THAT(removed.out, HasSubstr("Removed the conflict copy"));
    EXPECT_THAT(listing(), HasSubstr("PIN"));

    // A script is told, and removes it with --remove-copy. Another wallet is no copy to remove.
    std::filesystem::copy_file(wallet, copy);
    const RunResult told = runWithPassword({"merge", wallet, copy});
    EXPECT_THAT(told.err, HasSubstr("--remove-copy removes it"));
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(runWithPassword({"merge", wallet, copy, "--remove-copy"}).code, 0);
    EXPECT_FALSE(std::filesystem::exists(copy));
    const std::string another = folder.file("work.stw");
    std::filesystem::copy_file(wallet, another);
    const RunResult kept = runWithPassword({"merge", wallet, another, "--remove-copy"});
    EXPECT_EQ(kept.code, 0);
    EXPECT_THAT(kept.err, HasSubstr("is no conflict copy of " + wallet + ", so it is kept"));
    EXPECT_TRUE(std::filesystem::exists(another));
}

// The notes go to standard error; output and exit code are those without copies.
TEST_F(CliMergeTest, InfoAndLsNoteConflictCopiesOnStandardError) {
    std::filesystem::remove(copy);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", wallet},
                                                  std::vector<std::string>{"ls", wallet, "--json"}}) {
        const RunResult alone = run(args);
        std::filesystem::copy_file(wallet, copy);
        const RunResult beside = run(args);
        std::filesystem::remove(copy);
        EXPECT_EQ(beside.code, alone.code);
        EXPECT_EQ(beside.out, alone.out);
        EXPECT_THAT(alone.err, Not(HasSubstr("conflict")));
        EXPECT_THAT(beside.err, HasSubstr("a sync tool left 1 conflict copy of " + wallet));
        EXPECT_THAT(beside.err, HasSubstr("home.sync-conflict-20261218-104237-ABCDEF7.stw"));
    }
}

// The built program, from a shell, on a wallet and its conflict copy.
TEST_F(CliMergeTest, TheBuiltProgramMerges) {
    onCopy([&] { addCard("Bank", "500", "PIN"); });
    const std::string input = folder.file("input.txt");
    std::ofstream(input) << kPassword << "\n";
    const std::string out = folder.file("out.txt");
    const std::string command = std::string("'") + STASHFOLIO_CLI_PATH + "' --password-stdin merge '" + wallet +
                                "' '" + copy + "' --remove-copy <'" + input + "' >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream text(out);
    const std::string printed{std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>()};
    EXPECT_THAT(printed, HasSubstr("added card      Bank / PIN"));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_THAT(listing(), HasSubstr("PIN"));
}

}  // namespace
}  // namespace stashfolio::testing
