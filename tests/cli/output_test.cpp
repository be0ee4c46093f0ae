// Every command that writes a file of its own (an export, a copy, a picture, a repaired copy,
// a new wallet) with each call of the file layer failing in turn: the target is the old file
// or the whole new one, nothing else is left in the folder, and the failure is told.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/faulty_file_system.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;
using Call = FaultyFileSystem::Call;
using Fault = FaultyFileSystem::Fault;
using Names = std::set<std::string>;

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};

struct Writer {
    const char* name;
    std::vector<std::string> args;
    std::string target;
    bool targetExistsBefore = true;
};

class CliOutputTest : public CliTest {
protected:
    FaultyFileSystem faulty{files};
    std::string picture = folder.file("media/scan.png");

    void SetUp() override {
        createWallet();
        addCategory("Cards");
        // Notes and a picture of a few blocks, so that every writer makes several writes.
        addCard("Cards", "500", "Visa", {"--notes", std::string(90000, 'n')});
        addCard("Cards", "500", "Amex", {"--notes", std::string(90000, 'a')});
        std::filesystem::create_directory(folder.file("media"));
        writeFile(picture, std::vector<std::uint8_t>(3 << 20, 0x5A));
        ASSERT_EQ(runWithPassword({"set", wallet, "Visa", "--picture", picture, "--unchecked"}).code, 0);
    }

    std::vector<Writer> writers() const {
        const std::string out = folder.file("out.txt");
        const std::string rebuilt = folder.file("home_new.stw");
        return {
            {"export", {"export", wallet, out}, out},
            {"copy", {"copy", wallet, out, "--force"}, out},
            {"extract", {"extract", wallet, "Visa", "--picture", out}, out},
            {"rebuild", {"rebuild", wallet}, rebuilt},
            {"create", {"create", folder.file("made.stw"), "--no-default-categories"}, folder.file("made.stw"), false},
        };
    }

    void prepare(const Writer& writer) {
        std::filesystem::remove(folder.file("made.stw"));
        if (writer.targetExistsBefore) writeFile(writer.target, kOld);
    }

    RunResult runOnFaulty(const Writer& writer) {
        std::vector<std::string> args = writer.args;
        args.insert(args.begin(), "--password-stdin");
        return run(args, std::string(kPassword) + "\n" + kPassword + "\n", &faulty);
    }

    Names names() const {
        Names found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
};

TEST_F(CliOutputTest, EachCallFailingInTurnLeavesTheOldTargetOrTheWholeNewOneAndNothingBeside) {
    struct Kind {
        const char* name;
        Call call;
        Fault fault;
    };
    const Kind kinds[] = {{"write", Call::Write, Fault::Fail},     {"short write", Call::Write, Fault::Short},
                          {"sync", Call::Sync, Fault::Fail},       {"create", Call::Create, Fault::Fail},
                          {"placing", Call::Rename, Fault::Fail}};
    faulty.setCause(store::FileError::NoSpace);
    for (const Writer& writer : writers()) {
        prepare(writer);
        faulty.failCall(Call::Write, 0);
        const RunResult whole = runOnFaulty(writer);
        ASSERT_EQ(whole.code, 0) << writer.name << ": " << whole.err;
        EXPECT_GT(fileBytes(writer.target).size(), 800u) << writer.name;
        for (const Kind& kind : kinds) {
            prepare(writer);
            faulty.failCall(kind.call, 0);
            ASSERT_EQ(runOnFaulty(writer).code, 0);
            const int calls = faulty.calls(kind.call);
            EXPECT_GE(calls, 1) << writer.name << ", " << kind.name;
            for (int failing = 1; failing <= calls; ++failing) {
                SCOPED_TRACE(std::string(writer.name) + ", " + kind.name + " " + std::to_string(failing));
                prepare(writer);
                const Names before = names();
                faulty.failCall(kind.call, failing, kind.fault);
                const RunResult result = runOnFaulty(writer);
                EXPECT_EQ(result.code, 6);
                EXPECT_THAT(result.err, HasSubstr("the disk is full"));
                EXPECT_EQ(result.out, "");
                if (writer.targetExistsBefore) {
                    EXPECT_EQ(fileBytes(writer.target), kOld);
                } else {
                    EXPECT_FALSE(std::filesystem::exists(writer.target));
                }
                EXPECT_EQ(names(), before);
            }
        }
    }
}

// The new file is in place, but the change may not last: that is a failure naming the folder.
TEST_F(CliOutputTest, AFolderThatCannotBeSyncedAfterAChangeIsAFailureThatNamesIt) {
    std::vector<Writer> cases = writers();
    cases.push_back({"a wallet rewrite", {"rename", wallet, "Amex", "Diners"}, wallet, false});
    for (const Writer& writer : cases) {
        SCOPED_TRACE(writer.name);
        prepare(writer);
        faulty.failCall(Call::SyncFolder, 1);
        const RunResult result = runOnFaulty(writer);
        EXPECT_EQ(result.code, 6);
        EXPECT_THAT(result.err, HasSubstr("the folder " + folder.path().string() +
                                          " could not be synced, so the change may not survive a crash"));
        EXPECT_NE(fileBytes(writer.target), kOld) << "the new file is in place all the same";
        EXPECT_EQ(faulty.calls(Call::SyncFolder), 1);
    }
    // The wallet went on with the file that took its place.
    const RunResult listed = runWithPassword({"ls", wallet});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("Diners"));
}

TEST_F(CliOutputTest, AnOutputPathThatIsNoFileIsRefusedAndLeftAlone) {
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sub = folder.file("sub");
    std::filesystem::create_directory(sub);
    for (const std::string& path : {fifo, sub, std::string("/dev/null")}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"export", wallet, path},
              std::vector<std::string>{"extract", wallet, "Visa", "--picture", path}}) {
            SCOPED_TRACE(args[0] + " " + path);
            const RunResult result = runWithPassword(args);
            EXPECT_EQ(result.code, 6);
            EXPECT_THAT(result.err, HasSubstr("cannot create a file for " + path + ": it is not a regular file"));
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
    EXPECT_TRUE(std::filesystem::is_empty(sub));
}

}  // namespace
}  // namespace stashfolio::testing
