// The tool under faults of the file layer: a read that fails is reported as a read error, a
// change that fails names its cause and changes nothing, and special files are left alone.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>

#include "cli_fixture.h"
#include "support/faulty_file_system.h"
#include "support/single_faults.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the tool against a small wallet while chosen file operations fail. The wallet in SetUp is
// built before a fault is armed, and a fault reaches only the runs that are handed the faulty
// layer, so plain run() calls in the same test still see the real files.
class CliFaultsTest : public CliTest {
protected:
    FaultyFileSystem faulty{files};

    void SetUp() override {
        createWallet();
        addCategory("Cards");
        addCard("Cards", "500", "Visa", {"--notes", "the card's notes"});
    }

    // Puts --password-stdin ahead of the command and sends the run through the faulty layer. The
    // arguments are taken by value, so the insertion leaves the caller's list as it was and a loop
    // can pass the same list again.
    RunResult runOnFaulty(std::vector<std::string> args, const std::string& input = std::string(kPassword) + "\n") {
        args.insert(args.begin(), "--password-stdin");
        return run(std::move(args), input, &faulty);
    }
};

std::vector<std::uint8_t> recordsOf(const std::vector<std::uint8_t>& wallet) {
    return {wallet.begin() + static_cast<std::ptrdiff_t>(store::format::kHeaderSize), wallet.end()};
}

// Each command, with a read failing or ending early at each of its reads in turn: it does and
// shows all it would do, or it says that reading failed, shows nothing and changes nothing.
TEST_F(CliFaultsTest, AReadErrorIsReportedAsOneWhereverItFalls) {
    const std::vector<std::vector<std::string>> commands = {
        {"ls", wallet},
        {"ls", wallet, "--json"},
        {"show", wallet, "Visa"},
        {"info", wallet},
        {"copy", wallet, folder.file("copy.stw")},
        {"rebuild", wallet},
        {"add-category", wallet, "More"},
        {"add-card", wallet, "--category", "Cards", "--form", "500", "--name", "Amex"},
        {"set", wallet, "Visa", "--notes", "new notes"},
        {"rename", wallet, "Visa", "Amex"},
        {"rm", wallet, "Visa"},
        {"passwd", wallet}};
    const auto before = fileBytes(wallet);
    const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(folder.path()), {}); };
    const auto entriesBefore = entries();
    const auto restore = [&] {
        writeFile(wallet, before);
        std::filesystem::remove(folder.file("copy.stw"));
        std::filesystem::remove(folder.file("home_new.stw"));
    };
    const std::string input = std::string(kPassword) + "\nnew password\n";
    using Fault = FaultyFileSystem::Fault;
    for (const auto& args : commands) {
        for (const Fault fault : {Fault::Fail, Fault::Short}) {
            SCOPED_TRACE(args[0] + (args.size() > 2 ? " " + args[2] : "") +
                         (fault == Fault::Short ? ", read ends early" : ", read fails"));
            faulty.failCall(FaultyFileSystem::Call::Read, 0);
            const RunResult whole = runOnFaulty(args, input);
            ASSERT_EQ(whole.code, 0) << whole.err;
            restore();
            const int reads = faulty.reads();
            ASSERT_GT(reads, 0);
            for (int failing = 1; failing <= reads; ++failing) {
                SCOPED_TRACE(failing);
                faulty.failCall(FaultyFileSystem::Call::Read, failing, fault);
                const RunResult result = runOnFaulty(args, input);
                if (result.code == 0) {
                    EXPECT_EQ(result.out, whole.out);
                    restore();
                    continue;
                }
                EXPECT_EQ(result.code, 6);
                EXPECT_EQ(result.out, "");
                EXPECT_THAT(result.err, HasSubstr(wallet));
                // copy and rebuild still give no cause for a read that ended early.
                if (fault == Fault::Fail || (args[0] != "copy" && args[0] != "rebuild")) {
                    EXPECT_THAT(result.err, HasSubstr("input/output error"));
                }
                // The header may note a failed change (a rolled-back password, a used id).
                EXPECT_EQ(recordsOf(fileBytes(wallet)), recordsOf(before));
                EXPECT_EQ(entries(), entriesBefore);
                restore();
            }
        }
    }
}

// A CSV export of 2,500 entries with notes of 500 bytes: over a megabyte of new records.
std::string writeLargeExport(const std::string& path) {
    std::ofstream out(path);
    out << "\"Group\",\"Title\",\"Notes\"\n";
    for (int i = 0; i < 2500; ++i) out << "\"Root/Web\",\"Entry " << i << "\",\"" << std::string(500, 'n') << "\"\n";
    return path;
}

// Each change, with one call of the file layer failing alone while the others go through (a
// sync alone, a write cut short before a good sync, at every position): it exits 6 naming the
// wallet, shows nothing, and the wallet holds its records as they were or as the change makes
// them, nothing between.
TEST_F(CliFaultsTest, AChangeWithOneCallFailingAloneExitsWithTheFailureAndLeavesOldOrNew) {
    const std::vector<std::vector<std::string>> commands = {
        {"add-category", wallet, "More"},
        {"add-card", wallet, "--category", "Cards", "--form", "500", "--name", "Amex"},
        {"set", wallet, "Visa", "--notes", "new notes"},
        {"rename", wallet, "Visa", "Amex"},
        {"rm", wallet, "Visa"},
        // cards enough to fill more than one block of the new file as they are read
        {"import", wallet, writeLargeExport(folder.file("large.csv")), "--no-protect"}};
    const auto before = fileBytes(wallet);
    const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(folder.path()), {}); };
    const auto entriesBefore = entries();
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        writeFile(wallet, before);
        ASSERT_EQ(runOnFaulty(args).code, 0);
        const auto after = fileBytes(wallet);
        RunResult result;
        forEachSingleFault(
            faulty, [&] { writeFile(wallet, before); },
            [&] {
                result = runOnFaulty(args);
                return result.code == 0;
            },
            [&](const SingleFault&, bool reported) {
                EXPECT_FALSE(reported);
                EXPECT_EQ(result.code, 6);
                EXPECT_EQ(result.out, "");
                EXPECT_THAT(result.err, HasSubstr(wallet));
                const auto records = recordsOf(fileBytes(wallet));
                EXPECT_TRUE(records == recordsOf(before) || records == recordsOf(after));
                EXPECT_EQ(entries(), entriesBefore);
            });
    }
}

// export and search with each of their reads failing, or ending early, in turn: they give
// what they give without the fault, or exit 6 naming the cause with nothing shown and no file
// left behind (an existing target keeps its bytes).
TEST_F(CliFaultsTest, ExportAndSearchStopAtAReadThatFailsOrEndsEarly) {
    addCategory("Vault", true);
    addCard("Vault", "500", "Amex", {"--notes", std::string(1'500'000, 'n')});  // longer than a walk's block
    addCard("Cards", "500", "Mastercard", {"--notes", "takes visa too"});
    const std::string target = folder.file("export.txt");
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    const std::vector<std::vector<std::string>> commands = {
        {"search", wallet, "visa"}, {"search", wallet, "nnn", "--json"}, {"export", wallet, target},
        {"export", wallet, "-"}};
    const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(folder.path()), {}); };
    using Fault = FaultyFileSystem::Fault;
    for (const Fault fault : {Fault::Fail, Fault::Short}) {
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + args[2] + (fault == Fault::Short ? ", read ends early" : ", read fails"));
            writeFile(target, old);
            const auto entriesBefore = entries();
            faulty.failCall(FaultyFileSystem::Call::Read, 0);
            const RunResult whole = runOnFaulty(args);
            ASSERT_EQ(whole.code, 0) << whole.err;
            const auto wholeFile = fileBytes(target);
            const int reads = faulty.reads();
            ASSERT_GT(reads, 3);
            for (int failing = 1; failing <= reads; ++failing) {
                SCOPED_TRACE(failing);
                writeFile(target, old);
                faulty.failCall(FaultyFileSystem::Call::Read, failing, fault);
                const RunResult result = runOnFaulty(args);
                EXPECT_EQ(entries(), entriesBefore);
                if (result.code == 0) {
                    EXPECT_EQ(result.out, whole.out);
                    EXPECT_EQ(fileBytes(target), wholeFile);
                    continue;
                }
                EXPECT_EQ(result.code, 6);
                EXPECT_THAT(result.err, HasSubstr(wallet + ": input/output error"));
                EXPECT_EQ(fileBytes(target), old);
                // Standard output has taken what came before the failure, and is told so.
                if (args[2] == "-" && !result.out.empty()) {
                    EXPECT_THAT(result.err, HasSubstr("the export on standard output is incomplete"));
                } else {
                    EXPECT_EQ(result.out, "");
                }
            }
        }
    }
}

// Runs 3 causes against 6 changes, 18 runs on one wallet. Since each must leave the file as it
// was, the card and category that later commands name are still there.
TEST_F(CliFaultsTest, AFailedChangeNamesItsCauseAndChangesNothing) {
    struct Case {
        const char* name;
        store::FileError cause;
        const char* text;
    };
    const Case cases[] = {
        {"disk full", store::FileError::NoSpace, "the disk is full"},
        {"I/O error", store::FileError::Io, "input/output error"},
        {"permission", store::FileError::AccessDenied, "permission denied"},
    };
    const std::string exported = folder.file("export.csv");
    // The temporary stream closes at the end of this statement, so the export is completely on
    // disk before the import reads it.
    std::ofstream(exported) << "\"Group\",\"Title\",\"Password\"\n\"Root/Web\",\"Mail\",\"pw\"\n";
    const std::vector<std::vector<std::string>> changes = {
        {"add-category", wallet, "More"},
        {"import", wallet, exported},
        {"add-card", wallet, "--category", "Cards", "--form", "500", "--name", "Amex"},
        {"set", wallet, "Visa", "--notes", "other notes"},
        {"rm", wallet, "Visa"},
        {"passwd", wallet},
    };
    // One snapshot serves all runs; a change that slipped through would show in its own run and in
    // those after it.
    const auto before = fileBytes(wallet);
    for (const Case& c : cases) {
        faulty.setCause(c.cause);
        faulty.failWrites(true);
        for (const auto& args : changes) {
            SCOPED_TRACE(std::string(c.name) + ", " + args[0]);
            // The second line is the new password that passwd needs after the current one.
            const RunResult result = runOnFaulty(args, std::string(kPassword) + "\nnew password\n");
            EXPECT_EQ(result.code, 6);
            EXPECT_EQ(result.out, "");
            EXPECT_THAT(result.err, HasSubstr(c.text));
            EXPECT_EQ(fileBytes(wallet), before);
        }
    }
}

TEST_F(CliFaultsTest, AWalletThatCannotBeWrittenIsStillListed) {
    // Stays on for all the runs below: the commands that only read must manage without a writable
    // file, and add-category must fail when it opens one.
    faulty.refuseWriters(true);
    faulty.setCause(store::FileError::AccessDenied);
    const RunResult listed = runOnFaulty({"ls", wallet});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("Visa"));
    EXPECT_EQ(runOnFaulty({"show", wallet, "Visa"}).code, 0);
    EXPECT_EQ(runOnFaulty({"info", wallet}).code, 0);

    const RunResult added = runOnFaulty({"add-category", wallet, "More"});
    EXPECT_EQ(added.code, 6);
    EXPECT_EQ(added.err, "stashfolio-cli: cannot open " + wallet + ": permission denied\n");
}

// A big card cut short at the end of the file, as a kill during its add leaves it: the next
// add takes its place and is found.
TEST_F(CliFaultsTest, AnAddAfterACutShortAddIsFound) {
    addCard("Cards", "500", "Big", {"--notes", std::string(100000, 'n')});
    // The cut of 50000 bytes is smaller than the 100000 bytes of notes, so it ends inside the last
    // card and leaves the earlier ones whole.
    std::filesystem::resize_file(wallet, std::filesystem::file_size(wallet) - 50000);
    const std::uint32_t id = addCard("Cards", "500", "After");
    // The new card is looked up by its id and then in the listing, so it must be both readable and
    // linked into its category.
    const RunResult shown = run({"show", wallet, std::to_string(id)});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("After"));
    EXPECT_THAT(run({"ls", wallet}).out, HasSubstr("After  [" + std::to_string(id) + "]"));
}

TEST_F(CliFaultsTest, AnAddBehindOtherDamageIsRefusedAndNamesTheRebuild) {
    auto bytes = fileBytes(wallet);
    // Appends 300 bytes of 0x11, which do not look like the start of a card that was cut short.
    // The add must therefore not treat them as free space.
    bytes.resize(bytes.size() + 300, 0x11);
    writeFile(wallet, bytes);
    const RunResult added = runWithPassword({"add-card", wallet, "--category", "Cards", "--form", "500", "--name", "x"});
    EXPECT_EQ(added.code, 5);
    EXPECT_EQ(added.out, "");
    EXPECT_THAT(added.err, HasSubstr("damaged"));
    EXPECT_THAT(added.err, HasSubstr("stashfolio-cli rebuild " + wallet));
    // The damaged bytes themselves are the expected content: a refused add neither trims nor
    // repairs the file.
    EXPECT_EQ(fileBytes(wallet), bytes);
}

// Stray bytes in the middle hide the cards behind them. A new password would reach only the
// cards before them and leave the hidden protected ones under the old one, where the repaired
// copy could no longer read them: passwd refuses, and the rebuild still reads them.
TEST_F(CliFaultsTest, PasswdOnADamagedWalletIsRefusedAndNamesTheRebuild) {
    const std::size_t dataEnd = fileBytes(wallet).size();
    addCategory("Vault", true);
    addCard("Vault", "500", "Amex", {"--field", "PIN=9876"});
    auto bytes = fileBytes(wallet);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(dataEnd), 300, 0x11);
    writeFile(wallet, bytes);

    const RunResult changed = run({"--password-stdin", "passwd", wallet}, std::string(kPassword) + "\nnew one\n");
    EXPECT_EQ(changed.code, 5);
    EXPECT_EQ(changed.out, "");
    EXPECT_THAT(changed.err, HasSubstr(wallet + " is damaged"));
    EXPECT_THAT(changed.err, HasSubstr("'stashfolio-cli rebuild " + wallet + "'"));
    EXPECT_EQ(fileBytes(wallet), bytes);

    ASSERT_EQ(runWithPassword({"rebuild", wallet}).code, 0);
    const RunResult shown = runWithPassword({"show", folder.file("home_new.stw"), "Amex", "--reveal"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("PIN: 9876"));
}

// Damage in the middle hides the cards behind it. Every command that lists or reads cards
// still does what it can with the same exit code, and says once on standard error where the
// records stop; info reports it too.
TEST_F(CliFaultsTest, DamageThatHidesCardsIsSaidByEveryCommandThatReadsThem) {
    addCard("Cards", "500", "Amex");
    addCard("Cards", "500", "Hidden");
    const std::vector<std::vector<std::string>> readers = {
        {"ls", wallet}, {"ls", wallet, "--json"}, {"show", wallet, "Visa"}, {"search", wallet, "visa"},
        {"export", wallet, "-"}, {"info", wallet}, {"info", wallet, "--json"}, {"copy", wallet, folder.file("c.stw")}};
    for (const auto& args : readers) {
        SCOPED_TRACE(args[0] + " on the whole wallet");
        std::filesystem::remove(folder.file("c.stw"));
        const RunResult whole = runWithPassword(args);
        EXPECT_EQ(whole.code, 0) << whole.err;
        EXPECT_EQ(whole.err, "");
    }
    EXPECT_THAT(run({"info", wallet}).out, HasSubstr("Cards:       3\nUnreadable:  none\n"));
    EXPECT_THAT(run({"info", wallet, "--json"}).out, HasSubstr("\"cards\": 3,\n  \"unreadable\": null,\n"));

    // The tag of Amex's record broken: Amex and Hidden are behind the damage.
    auto bytes = fileBytes(wallet);
    const std::u16string name = u"Amex";
    const auto* units = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto found = std::search(bytes.begin(), bytes.end(), units, units + 2 * name.size());
    ASSERT_NE(found, bytes.end());
    const std::size_t amex = static_cast<std::size_t>(found - bytes.begin()) - store::format::card::kName;
    bytes[amex] ^= 0xFF;
    writeFile(wallet, bytes);
    const std::string hidden = std::to_string(bytes.size() - amex) + " bytes after offset " + std::to_string(amex);
    const std::string warning =
        "stashfolio-cli: warning: " + wallet + ": " + hidden + " could not be read; cards there are hidden; run rebuild\n";
    for (const auto& args : readers) {
        SCOPED_TRACE(args[0] + " on the damaged wallet");
        std::filesystem::remove(folder.file("c.stw"));
        const RunResult damaged = runWithPassword(args);
        EXPECT_EQ(damaged.code, 0) << damaged.err;
        EXPECT_EQ(damaged.err, warning);
        EXPECT_THAT(damaged.out, Not(HasSubstr("Amex")));
    }
    EXPECT_THAT(run({"info", wallet}).out,
                HasSubstr("Cards:       1\nUnreadable:  " + hidden + " (cards there are hidden; run rebuild)\n"));
    EXPECT_THAT(run({"info", wallet, "--json"}).out,
                HasSubstr("\"cards\": 1,\n  \"unreadable\": {\n    \"offset\": " + std::to_string(amex) +
                          ",\n    \"bytes\": " + std::to_string(bytes.size() - amex) + "\n  },\n"));

    // A failure keeps its own code and message, with the warning beside it.
    const RunResult notFound = runWithPassword({"show", wallet, "Hidden"});
    EXPECT_NE(notFound.code, 0);
    EXPECT_THAT(notFound.err, HasSubstr(warning));
    EXPECT_THAT(notFound.err, HasSubstr("Hidden"));

    // The rebuild does not ask for itself, and its copy lists every card without a word.
    const RunResult rebuilt = run({"rebuild", wallet});
    EXPECT_EQ(rebuilt.code, 0) << rebuilt.err;
    EXPECT_EQ(rebuilt.err, "");
    const RunResult copied = run({"ls", folder.file("home_new.stw")});
    EXPECT_EQ(copied.err, "");
    EXPECT_THAT(copied.out, HasSubstr("Hidden"));
}

TEST_F(CliFaultsTest, OutputThatCannotBeWrittenFailsOnlyWhereNothingChanged) {
    // Builds the context by hand to pass in an output stream that is already bad, so each write to
    // it fails while messages still reach err. The input is empty, so it suits only commands that
    // ask for nothing.
    const auto runWithBrokenOutput = [&](std::vector<std::string> args) {
        std::istringstream in;
        std::ostringstream out;
        out.setstate(std::ios::badbit);
        std::ostringstream err;
        cli::Context context{in, out, err, terminal, files, clock};
        RunResult result;
        result.code = cli::Cli().run(context, args);
        result.err = err.str();
        return result;
    };
    const RunResult added = runWithBrokenOutput({"add-category", wallet, "More"});
    // The change is already stored when the output fails. A failure code would lead a script to
    // repeat it.
    EXPECT_EQ(added.code, 0);
    EXPECT_EQ(added.err, "stashfolio-cli: the change was made, but its output could not be written\n");
    EXPECT_THAT(run({"ls", wallet}).out, HasSubstr("More"));

    const RunResult listed = runWithBrokenOutput({"ls", wallet});
    // A listing has no result but its output, so here the same fault is a failure.
    EXPECT_EQ(listed.code, 6);
    EXPECT_EQ(listed.err, "stashfolio-cli: the output could not be written\n");
}

TEST_F(CliFaultsTest, SpecialFilesAreRefusedAndLeftAlone) {
    const std::string fifo = folder.file("fifo.stw");
    // Nobody opens the other end of the fifo. An ordinary blocking open for reading would wait for
    // a writer forever, so a command that does not check the file type first would hang this test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder.file("link.stw");
    std::filesystem::create_symlink(fifo, link);
    for (const std::string& path : {fifo, link}) {
        for (const char* command : {"ls", "info", "rebuild", "passwd"}) {
            SCOPED_TRACE(path + " " + command);
            const RunResult result = runWithPassword({command, path});
            EXPECT_EQ(result.code, 6);
            EXPECT_THAT(result.err, HasSubstr("it is not a regular file"));
        }
        const RunResult shown = runWithPassword({"show", path, "Visa"});
        EXPECT_EQ(shown.code, 6);
    }
    // symlink_status looks at the path itself, not at what a link points to. With status() the
    // link would be reported as a fifo and the second check could not hold.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    EXPECT_FALSE(std::filesystem::exists(folder.file("fifo_new.stw")));
}

}  // namespace
}  // namespace stashfolio::testing
