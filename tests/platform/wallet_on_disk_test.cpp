// The wallet store over the real file layer: what only a real folder can show.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/card_forms.h"
#include "platform/posix_file_system.h"
#include "platform/system_clock.h"
#include "store/rebuild.h"
#include "store/wallet_records.h"
#include "support/recording_host.h"
#include "support/temp_folder.h"
#include "support/unix_socket.h"

namespace stashfolio::platform {
namespace {

namespace fs = std::filesystem;

// The bytes are read without any translation. A path that cannot be opened reads as an empty
// string, so comparing with known text also shows that the file is still there.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WalletOnDiskTest : public ::testing::Test {
protected:
    // The order of these members matters. The wallet is built from files, clock and host, and the
    // records from wallet and forms, so each must be declared after what it uses. Destruction runs
    // the other way, which ends the wallet before the folder that holds its file.
    testing::TempFolder folder;
    PosixFileSystem files;
    SystemClock clock;
    testing::RecordingHost host;
    forms::FormCatalog forms;
    store::WalletFile wallet{store::WalletServices{files, clock, host}};
    store::WalletRecords records{wallet, forms};
};

TEST_F(WalletOnDiskTest, ARewriteNeverWritesThroughALinkLeftAtItsWorkingName) {
    const std::string path = folder.file("home.stw");
    ASSERT_EQ(wallet.open(path, "secret"), store::OpenResult::Created);
    const std::uint32_t category = records.addCategory("Banking", 502, 0, 61);
    ASSERT_NE(category, 0u);

    const std::string victim = folder.file("precious.txt");
    { std::ofstream(victim) << "keep me"; }
    fs::create_symlink(victim, path + ".part");

    ASSERT_TRUE(records.renameCategory(category, "Bank accounts"));
    EXPECT_EQ(contentsOf(victim), "keep me");
    EXPECT_EQ(fs::read_symlink(path + ".part"), victim) << "left alone";
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(records.readCategory(category)->name(), u"Bank accounts");
}

TEST_F(WalletOnDiskTest, AWalletReachedThroughALinkIsRewrittenWhereItLies) {
    const std::string real = folder.file("real.stw");
    const std::string link = folder.file("link.stw");
    {
        // The maker lives in its own block so that it is gone before the fixture's wallet opens
        // the same file through the link.
        store::WalletFile maker(store::WalletServices{files, clock, host});
        ASSERT_EQ(maker.open(real, "secret"), store::OpenResult::Created);
    }
    fs::create_symlink(real, link);
    ASSERT_EQ(wallet.open(link, "secret"), store::OpenResult::Opened);
    const std::uint32_t category = records.addCategory("Internet", 526, 0, 22);
    ASSERT_TRUE(records.renameCategory(category, "Web"));
    wallet.close();

    // A rewrite that replaced the name it was given would turn the link into a plain file and
    // leave the old data in the real one. Opening by the real name next shows that the new name
    // reached the target.
    EXPECT_TRUE(fs::is_symlink(link));
    ASSERT_EQ(wallet.open(real, "secret"), store::OpenResult::Opened);
    EXPECT_EQ(records.readCategory(category)->name(), u"Web");
}

TEST_F(WalletOnDiskTest, SpecialFilesAreNeitherOpenedNorRemoved) {
    const std::string fifo = folder.file("fifo.stw");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = folder.file("socket.stw");
    const testing::BoundSocket listener(socketPath);
    ASSERT_TRUE(listener.bound());
    const std::string link = folder.file("link.stw");
    // The link leads to the FIFO, so the check has to look at what a link points to and not just
    // at the name it was given.
    fs::create_symlink(fifo, link);

    for (const std::string& path : {fifo, socketPath, link}) {
        for (const auto mode : {store::OpenMode::ReadOnly, store::OpenMode::ReadWrite}) {
            SCOPED_TRACE(path);
            for (const char* password : {"", "secret"}) {
                // A plain blocking open of a FIFO for reading waits until a writer comes, so a
                // wrong order of check and open can show up here as a test that hangs.
                EXPECT_EQ(wallet.open(path, password, nullptr, mode), store::OpenResult::CannotOpen);
                EXPECT_EQ(wallet.lastError(), store::FileError::NotAFile);
            }
        }
    }
    // symlink_status() looks at the entry itself. With status() the link would be followed and
    // reported as a FIFO.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_socket(fs::symlink_status(socketPath)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    // Three entries are the FIFO, the socket and the link, so the refused opens left no new wallet
    // or working file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

TEST_F(WalletOnDiskTest, AWalletReplacedBetweenOpenAndLockIsOpenedAgainAndItsChangeKept) {
    const std::string path = folder.file("home.stw");
    ASSERT_EQ(wallet.open(path, "secret"), store::OpenResult::Created);
    const std::uint32_t category = records.addCategory("Banking", 502, 0, 61);
    // The first program renames the category, which puts a new file in place, and ends,
    // just after the second one has opened the old file.
    bool changed = false;
    PosixFileSystem racing([&](const std::string&) {
        // The second wallet opens the path again once it finds the file replaced, which calls the
        // hook again. The flag is set before the rename so that the change is made once. The first
        // wallet works through files and not through racing, so its own rewrite does not come back
        // here.
        if (changed) return;
        changed = true;
        EXPECT_TRUE(records.renameCategory(category, "Bank accounts"));
        wallet.close();
    });
    store::WalletFile second(store::WalletServices{racing, clock, host});
    store::WalletRecords secondRecords(second, forms);
    ASSERT_EQ(second.open(path, "secret"), store::OpenResult::Opened);
    EXPECT_TRUE(changed);
    ASSERT_TRUE(secondRecords.readCategory(category));
    // The new name exists only in the replacement, so reading it proves that the second wallet did
    // not go on with the old file.
    EXPECT_EQ(secondRecords.readCategory(category)->name(), u"Bank accounts");
    ASSERT_NE(secondRecords.addCategory("Internet", 526, 0, 22), 0u);
    second.close();

    ASSERT_EQ(wallet.open(path, "secret"), store::OpenResult::Opened);
    EXPECT_EQ(records.listCategories().size(), 2u) << "neither change is lost";
}

// Another program (here `mv` and `touch`, as a sync tool would) replaces or touches the
// open wallet: no change of the program reaches the disk, and the file there stays as it is.
TEST_F(WalletOnDiskTest, AWalletReplacedOrTouchedByAnotherProgramIsNeverWritten) {
    const std::string path = folder.file("home.stw");
    const std::string theirs = folder.file("theirs.stw");
    const std::vector<std::string> others = {
        "mv '" + theirs + "' '" + path + "'",
        "touch -d '2001-02-03 04:05:06' '" + path + "'",
    };
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        fs::remove(path);
        ASSERT_EQ(wallet.open(path, "secret"), store::OpenResult::Created);
        const std::uint32_t category = records.addCategory("Banking", 502, 0, 61);
        ASSERT_NE(category, 0u);
        fs::copy_file(path, theirs, fs::copy_options::overwrite_existing);
        ASSERT_EQ(std::system(other.c_str()), 0);
        const std::string before = contentsOf(path);

        EXPECT_EQ(records.addCategory("Internet", 526, 0, 22), 0u);
        EXPECT_EQ(wallet.lastError(), store::FileError::Replaced);
        EXPECT_FALSE(records.renameCategory(category, "Bank accounts"));
        EXPECT_EQ(wallet.lastError(), store::FileError::Replaced);
        EXPECT_EQ(contentsOf(path), before);
        EXPECT_FALSE(fs::exists(path + ".part"));
        wallet.close();
    }
}

// Writes of the program itself, many within one tick of the file system's clock, are no
// change by another program.
TEST_F(WalletOnDiskTest, TheProgramsOwnWritesFollowOneAnother) {
    const std::string path = folder.file("home.stw");
    ASSERT_EQ(wallet.open(path, "secret"), store::OpenResult::Created);
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t category = records.addCategory("Category " + std::to_string(i), 502, 0, 61);
        ASSERT_NE(category, 0u) << i;
        ASSERT_TRUE(records.renameCategory(category, "Renamed " + std::to_string(i))) << i;
    }
    EXPECT_FALSE(wallet.changedOnDisk());
}

TEST_F(WalletOnDiskTest, RewritesKeepOwnerGroupAndModeWhileNewFilesArePrivate) {
    const std::string path = folder.file("home.stw");
    ASSERT_EQ(wallet.open(path, "secret"), store::OpenResult::Created);
    const std::uint32_t category = records.addCategory("Banking", 502, 0, 61);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Only a privileged user can give the file away; others keep their own user and group.
    const bool privileged = ::geteuid() == 0;
    // As root the ids differ from the creator's, so a rewrite that left the new file with the
    // running user's ids would be noticed.
    const uid_t user = privileged ? 1234 : st.st_uid;
    const gid_t group = privileged ? 5678 : st.st_gid;
    ASSERT_EQ(::chown(path.c_str(), user, group), 0);
    // 0640 differs from the 0600 of a new wallet, so a rewrite that just made a private file would
    // fail the mode check below.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    ASSERT_TRUE(records.renameCategory(category, "Bank accounts"));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const std::string copy = folder.file("copy.stw");
    { std::ofstream(copy) << "old copy"; }
    // chmod is not subject to the umask, so the old copy surely has the wide mode 0666. Finding
    // 0600 afterwards shows that the mode of a replaced copy is not carried over, unlike in a
    // rewrite.
    ASSERT_EQ(::chmod(copy.c_str(), 0666), 0);
    ASSERT_TRUE(wallet.copyTo(copy));
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "a copy is a new file";
    EXPECT_EQ(contentsOf(copy), contentsOf(path));
}

TEST_F(WalletOnDiskTest, TheRebuildReplacesALinkPlantedAtItsCopyAndNotWhatItPointsTo) {
    const std::string path = folder.file("home.stw");
    ASSERT_EQ(wallet.open(path, "secret"), store::OpenResult::Created);
    const std::string victim = folder.file("precious.txt");
    { std::ofstream(victim) << "keep me"; }
    // The rebuild of home.stw puts its result beside it as home_new.stw, so this is the name to
    // occupy.
    fs::create_symlink(victim, folder.file("home_new.stw"));

    ASSERT_TRUE(store::rebuildWallet(wallet));
    EXPECT_EQ(contentsOf(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(folder.file("home_new.stw")));
    EXPECT_EQ(contentsOf(folder.file("home_new.stw")), contentsOf(path));
    // The wallet, the victim and the rebuilt copy make three, so no working file is left over.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace stashfolio::platform
