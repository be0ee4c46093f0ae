#include "store/file_replacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace stashfolio::store {
namespace {

using testing::FaultyFileSystem;
using Call = FaultyFileSystem::Call;
using Fault = FaultyFileSystem::Fault;

const std::string kTarget = "/w/target.stw";
const std::vector<std::uint8_t> kOld{1, 2, 3};
// More than one block, so that the fill makes several writes.
const std::vector<std::uint8_t> kNew(BlockWriter::kBlockSize + 5, 7);

struct Case {
    const char* name;
    Call call;
    Fault fault;
    ReplacementStep reached;
};

class FileReplacementTest : public ::testing::TestWithParam<Case> {
protected:
    FileReplacementTest() { files.setBytes(kTarget, kOld); }

    Replacement replace(const std::function<bool(FileError&)>& beforePlace = {}) {
        const auto fill = [](File& file, FileError&) {
            BlockWriter out(file);
            out.append(kNew);
            return out.flush();
        };
        return replaceFile(faulty, kTarget, LinkAtTarget::Follow, {fill, std::nullopt, beforePlace});
    }

    testing::MemoryFileSystem files;
    FaultyFileSystem faulty{files};
};

TEST_F(FileReplacementTest, TheNewContentTakesThePlaceOnceWholeAndSynced) {
    const Replacement done = replace();
    EXPECT_TRUE(done.done());
    EXPECT_TRUE(done.inPlace());
    EXPECT_EQ(done.cause, FileError::None);
    EXPECT_EQ(files.bytes(kTarget), kNew);
    EXPECT_EQ(files.paths(), std::vector<std::string>{kTarget});
    // Synced before it was put in place: the one sync came before the one rename.
    EXPECT_EQ(faulty.calls(Call::Sync), 1);
    EXPECT_EQ(faulty.calls(Call::Rename), 1);
}

// Any one step failing alone leaves the target as it was and nothing beside it.
TEST_P(FileReplacementTest, OneFailedStepLeavesTheTargetAndNothingBeside) {
    const Case& c = GetParam();
    faulty.setCause(FileError::NoSpace);
    faulty.failCall(c.call, c.call == Call::Write ? 2 : 1, c.fault);
    const Replacement failed = replace();
    EXPECT_FALSE(failed.done());
    EXPECT_FALSE(failed.inPlace());
    EXPECT_EQ(failed.reached, c.reached);
    EXPECT_EQ(failed.cause, FileError::NoSpace);
    EXPECT_EQ(files.bytes(kTarget), kOld);
    EXPECT_EQ(files.paths(), std::vector<std::string>{kTarget});
}

INSTANTIATE_TEST_SUITE_P(Steps, FileReplacementTest,
                         ::testing::Values(Case{"Create", Call::Create, Fault::Fail, ReplacementStep::Created},
                                           Case{"Write", Call::Write, Fault::Fail, ReplacementStep::Filled},
                                           Case{"ShortWrite", Call::Write, Fault::Short, ReplacementStep::Filled},
                                           Case{"Sync", Call::Sync, Fault::Fail, ReplacementStep::Filled},
                                           Case{"Rename", Call::Rename, Fault::Fail, ReplacementStep::Placed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReplacementTest, ARefusalJustBeforeThePlaceKeepsTheTargetWithItsCause) {
    int asked = 0;
    const Replacement refused = replace([&](FileError& cause) {
        ++asked;
        EXPECT_EQ(faulty.calls(Call::Sync), 1);  // asked only of a whole, synced file
        cause = FileError::Replaced;
        return false;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(refused.inPlace());
    EXPECT_EQ(refused.cause, FileError::Replaced);
    EXPECT_EQ(files.bytes(kTarget), kOld);
    EXPECT_EQ(files.paths(), std::vector<std::string>{kTarget});
}

TEST_F(FileReplacementTest, AFolderNotSyncedIsInPlaceButNotDone) {
    faulty.failCall(Call::SyncFolder, 1);
    const Replacement placed = replace();
    EXPECT_TRUE(placed.inPlace());
    EXPECT_FALSE(placed.done());
    EXPECT_EQ(placed.cause, FileError::FolderNotSynced);
    EXPECT_EQ(files.bytes(kTarget), kNew);
}

}  // namespace
}  // namespace stashfolio::store
