// The wallet store over the real file layer: what only a real folder can show.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/posix_file_system.h"
#include "platform/system_clock.h"
#include "store/wallet_records.h"
#include "support/recording_host.h"
#include "support/temp_folder.h"

namespace stashfolio::platform {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WalletOnDiskTest : public ::testing::Test {
protected:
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
    EXPECT_FALSE(fs::exists(path + ".part"));
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(records.readCategory(category)->name(), u"Bank accounts");
}

TEST_F(WalletOnDiskTest, AWalletReachedThroughALinkIsRewrittenWhereItLies) {
    const std::string real = folder.file("real.stw");
    const std::string link = folder.file("link.stw");
    {
        store::WalletFile maker(store::WalletServices{files, clock, host});
        ASSERT_EQ(maker.open(real, "secret"), store::OpenResult::Created);
    }
    fs::create_symlink(real, link);
    ASSERT_EQ(wallet.open(link, "secret"), store::OpenResult::Opened);
    const std::uint32_t category = records.addCategory("Internet", 526, 0, 22);
    ASSERT_TRUE(records.renameCategory(category, "Web"));
    wallet.close();

    EXPECT_TRUE(fs::is_symlink(link));
    ASSERT_EQ(wallet.open(real, "secret"), store::OpenResult::Opened);
    EXPECT_EQ(records.readCategory(category)->name(), u"Web");
}

}  // namespace
}  // namespace stashfolio::platform
