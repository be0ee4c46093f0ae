#include <gtest/gtest.h>

#include <fstream>

#include "store/conflict_copies.h"
#include "support/temp_folder.h"

namespace stashfolio::store {
namespace {

struct NameCase {
    const char* wallet;
    const char* candidate;
    bool isCopy;
};

TEST(ConflictCopyNames, TheNamesOfEachSyncToolMatchAndLookAlikesDoNot) {
    const NameCase cases[] = {
        {"home.stw", "home.sync-conflict-20260102-093015-ABCDEF7.stw", true},
        {"home.stw", "home.sync-conflict-20260102-093015-7Q2LZ4K.stw", true},
        {"home.stw", "home (conflicted copy 2026-01-02 093015).stw", true},
        {"home.stw", "home (conflicted copy anna 2026-01-02 093015).stw", true},
        {"home.stw", "home_conflict-20260102-093015.stw", true},
        {"home.stw", "home (laptop's conflicted copy 2026-01-02).stw", true},
        {"home.stw", "home (Anna\xE2\x80\x99s MacBook\xE2\x80\x99s conflicted copy 2026-01-02).stw", true},
        {"my wallet.stw", "my wallet (conflicted copy 2026-01-02 093015).stw", true},
        {"home", "home.sync-conflict-20260102-093015-ABCDEF7", true},
        // Not copies of this wallet.
        {"home.stw", "home.stw", false},
        {"home.stw", "homes.sync-conflict-20260102-093015-ABCDEF7.stw", false},
        {"home.stw", "work.sync-conflict-20260102-093015-ABCDEF7.stw", false},
        {"home.stw", "home.sync-conflict-20260102-093015-ABCDEF7.txt", false},
        {"home.stw", "home.sync-conflict-2026012-093015-ABCDEF7.stw", false},
        {"home.stw", "home.sync-conflict-20260102-093015-.stw", false},
        {"home.stw", "home.sync-conflict-20260102-093015-abcdef7.stw", false},
        {"home.stw", "home (conflicted copy ).stw", false},
        {"home.stw", "home (conflicted copy 2026-01-02 093015.stw", false},
        {"home.stw", "home ('s conflicted copy 2026-01-02).stw", false},
        {"home.stw", "home (a copy 2026-01-02).stw", false},
        {"home.stw", "home_conflict-20260102-09301.stw", false},
        {"home.stw", "home.stw.part", false},
        {"home.stw", "home.stw.1a2b.new", false},
        {"home.stw", "home (1).stw", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isConflictCopyName(c.wallet, c.candidate), c.isCopy) << c.wallet << " / " << c.candidate;
    }
}

TEST(ConflictCopies, AreFoundBesideTheWalletAndThroughALinkToIt) {
    testing::TempFolder folder;
    std::filesystem::create_directory(folder.file("synced"));
    const std::string synced = std::filesystem::canonical(folder.file("synced")).string();
    for (const char* name : {"home.stw", "home.sync-conflict-20260102-093015-ABCDEF7.stw",
                             "home (conflicted copy 2026-01-02 093015).stw", "work.stw", "notes.txt"}) {
        std::ofstream(synced + "/" + name) << "x";
    }
    std::filesystem::create_directory(synced + "/home_conflict-20260102-093015.stw");  // a folder: no copy
    const std::vector<std::string> expected = {synced + "/home (conflicted copy 2026-01-02 093015).stw",
                                               synced + "/home.sync-conflict-20260102-093015-ABCDEF7.stw"};
    EXPECT_EQ(findConflictCopies(synced + "/home.stw"), expected);

    std::filesystem::create_symlink(synced + "/home.stw", folder.file("link.stw"));
    EXPECT_EQ(findConflictCopies(folder.file("link.stw")), expected);
    EXPECT_TRUE(findConflictCopies(synced + "/work.stw").empty());
    EXPECT_TRUE(findConflictCopies(folder.file("gone/home.stw")).empty());
}

}  // namespace
}  // namespace stashfolio::store
