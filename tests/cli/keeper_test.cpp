// The commands over what the tool keeps outside a wallet: the journal's notice and `recover`,
// `backups` and `restore`, run with a keeper in a temporary folder.

#include <gmock/gmock.h>

#include "cli_fixture.h"
#include "platform/file_keeper.h"
#include "support/faulty_file_system.h"
#include "support/single_faults.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;

class KeeperCliTest : public CliTest {
protected:
    platform::FileKeeper keeper{folder.file("data"), {}, clock};

    RunResult runKept(std::vector<std::string> args, const std::string& stdinText = {},
                      store::FileSystem* on = nullptr) {
        std::istringstream in(stdinText);
        std::ostringstream out;
        std::ostringstream err;
        cli::Context context{in, out, err, terminal, on ? *on : files, clock};
        context.keeper = &keeper;
        RunResult result;
        result.code = cli::Cli().run(context, args);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    void SetUp() override {
        ASSERT_EQ(runKept({"--password-stdin", "create", wallet, "--no-default-categories"}, "pw\n").code, 0);
        ASSERT_EQ(runKept({"add-category", wallet, "Bank"}).code, 0);
    }

    void addCardKept(const std::string& name) {
        clock.advanceSeconds(1);
        const RunResult added = runKept({"add-card", wallet, "--category", "Bank", "--form", "500", "--name", name});
        ASSERT_EQ(added.code, 0) << added.err;
    }
};

TEST_F(KeeperCliTest, OpeningTellsOfOverwrittenCardsAndRecoverPutsThemBack) {
    const auto synced = fileBytes(wallet);
    addCardKept("Visa");
    addCardKept("Amex");
    writeFile(wallet + ".tmp", synced);
    std::filesystem::rename(wallet + ".tmp", wallet);

    const RunResult listed = runKept({"ls", wallet});
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.err, "stashfolio-cli: 2 cards written on this computer are missing from " + wallet +
                              "; a sync tool probably overwrote them (`stashfolio-cli recover WALLET` puts them back)\n");

    const RunResult dry = runKept({"recover", wallet, "--dry-run", "--json"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_THAT(dry.out, HasSubstr("\"dryRun\": true"));
    EXPECT_THAT(dry.out, HasSubstr("\"name\": \"Visa\""));
    EXPECT_THAT(dry.out, HasSubstr("\"name\": \"Amex\""));
    EXPECT_TRUE(dry.err.empty());
    EXPECT_EQ(fileBytes(wallet), synced);

    const RunResult recovered = runKept({"recover", wallet});
    ASSERT_EQ(recovered.code, 0) << recovered.err;
    EXPECT_EQ(recovered.out, "put back card 53250  Visa\nput back card 53251  Amex\n");
    const RunResult after = runKept({"ls", wallet});
    EXPECT_THAT(after.out, HasSubstr("Visa"));
    EXPECT_THAT(after.out, HasSubstr("Amex"));
    EXPECT_TRUE(after.err.empty());
    EXPECT_EQ(runKept({"recover", wallet}).out, "nothing to put back: the wallet holds every card written on this computer\n");
}

TEST_F(KeeperCliTest, ACardRemovedHereIsNotOfferedBack) {
    const auto synced = fileBytes(wallet);
    addCardKept("Old");
    ASSERT_EQ(runKept({"rm", wallet, "Old"}).code, 0);
    std::filesystem::remove(wallet);
    writeFile(wallet, synced);
    EXPECT_TRUE(runKept({"ls", wallet}).err.empty());
    EXPECT_THAT(runKept({"recover", wallet, "--dry-run"}).out, HasSubstr("nothing to put back"));
}

TEST_F(KeeperCliTest, BackupsListsTheVersionsAndRestoreTakesOneByNumberOrPath) {
    addCardKept("Visa");
    clock.advanceSeconds(1);
    ASSERT_EQ(runKept({"rename", wallet, "Visa", "Visa gold"}).code, 0);
    const RunResult listed = runKept({"backups", wallet});
    ASSERT_EQ(listed.code, 0);
    EXPECT_THAT(listed.out, HasSubstr("1  "));
    EXPECT_THAT(listed.out, HasSubstr("1 card  stashfolio"));  // before the rename
    const RunResult json = runKept({"backups", wallet, "--json"});
    EXPECT_THAT(json.out, HasSubstr("\"number\": 1"));
    EXPECT_THAT(json.out, HasSubstr("\"damaged\": false"));

    const RunResult restored = runKept({"restore", wallet, "1"});
    ASSERT_EQ(restored.code, 0) << restored.err;
    EXPECT_THAT(runKept({"ls", wallet}).out, HasSubstr("Visa  ["));
    EXPECT_EQ(runKept({"restore", wallet, "99"}).code, 3);
}

TEST_F(KeeperCliTest, ADamagedVersionIsListedAsSuchAndRestoreRefusesIt) {
    addCardKept("Visa");
    const std::string damaged = folder.file("damaged.stw");
    writeFile(damaged, std::vector<std::uint8_t>(900, 0x41));
    const auto before = fileBytes(wallet);
    const RunResult refused = runKept({"restore", wallet, damaged});
    EXPECT_EQ(refused.code, 5);
    EXPECT_THAT(refused.err, HasSubstr("is damaged or not a wallet; nothing was changed"));
    EXPECT_EQ(fileBytes(wallet), before);

    const std::string version = keeper.backups().list(files.resolvedPath(wallet), files).front().path;
    std::filesystem::resize_file(version, 700);
    EXPECT_THAT(runKept({"backups", wallet}).out, HasSubstr("damaged"));
    EXPECT_EQ(runKept({"restore", wallet, "1"}).code, 5);
}

// A restore over the wallet, or in place of a damaged one, with one call of the file layer
// failing alone (a write cut short before a good sync among them): it exits 6, and the wallet
// is as it was or the version whole.
TEST_F(KeeperCliTest, ARestoreWithOneCallFailingAloneExitsWithTheFailureAndLeavesOldOrVersion) {
    addCardKept("Visa");
    addCardKept("Amex");
    const std::string version = folder.file("version.stw");  // beside the backups the attempts prune
    std::filesystem::copy_file(keeper.backups().list(files.resolvedPath(wallet), files).back().path, version);
    const auto kept = fileBytes(version);
    const auto intact = fileBytes(wallet);
    FaultyFileSystem faulty(files);
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "in place of a damaged wallet" : "over the wallet");
        const auto before = damaged ? std::vector<std::uint8_t>(900, 0x41) : intact;
        RunResult result;
        forEachSingleFault(
            faulty, [&] { writeFile(wallet, before); },
            [&] {
                result = runKept({"--password-stdin", "restore", wallet, version}, "pw\n", &faulty);
                return result.code == 0;
            },
            [&](const SingleFault& fault, bool reported) {
                EXPECT_FALSE(reported);
                EXPECT_EQ(result.code, 6) << result.err;
                const auto now = fileBytes(wallet);
                EXPECT_TRUE(now == before || now == kept);
                if (fault.call == FaultyFileSystem::Call::SyncFolder) {
                    EXPECT_TRUE(now == kept);
                }
                EXPECT_EQ(fileBytes(version), kept);
            });
    }
}

TEST_F(KeeperCliTest, AWalletThatIsDamagedOrGoneIsRestoredInPlace) {
    addCardKept("Visa");
    addCardKept("Amex");  // the first change of the session kept the wallet with Visa alone
    struct Case {
        const char* what;
        bool damage;
    };
    for (const Case& c : {Case{"damaged", true}, Case{"gone", false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(wallet);
        if (c.damage) writeFile(wallet, std::vector<std::uint8_t>(900, 0x41));
        const auto versions = keeper.backups().list(files.resolvedPath(wallet), files);
        std::size_t number = 0;
        while (number < versions.size() && versions[number].damaged) ++number;
        ASSERT_LT(number, versions.size());
        const RunResult restored = runKept({"restore", wallet, std::to_string(number + 1)});
        ASSERT_EQ(restored.code, 0) << restored.err;
        EXPECT_THAT(runKept({"ls", wallet}).out, HasSubstr("Visa  ["));
    }
    // The damaged file itself was kept too, and is listed as damaged.
    EXPECT_THAT(runKept({"backups", wallet}).out, HasSubstr("damaged"));
}

}  // namespace
}  // namespace stashfolio::testing
