/*
 * Checks how a path is classified before it is used as a wallet: a missing path, an empty file, a
 * file that is no wallet, a wallet, or something that is not a regular file. Each sample is
 * written, examined and read back to show that examining leaves it unchanged.
 */
#include "platform/wallet_path_probe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "store/records.h"
#include "support/temp_folder.h"

namespace stashfolio::platform {
namespace {

TEST(WalletPathProbe, TellsWhatAPathHoldsWithoutChangingIt) {
    testing::TempFolder folder;
    const store::WalletHeader header = store::WalletHeader::forNewWallet({2026, 1, 4, 1, 0, 0, 0, 0});
    // The header's raw bytes serve as a minimal wallet. The first 100 of them are refused as cut
    // off, while the whole header followed by other bytes is accepted.
    const std::string wallet(reinterpret_cast<const char*>(header.data()), header.kSize);
    const struct {
        const char* name;
        std::string content;
        WalletPathKind kind;
    } files[] = {
        {"empty.stw", "", WalletPathKind::Empty},
        {"text.stw", std::string(2000, 'x'), WalletPathKind::NotAWallet},
        {"cut.stw", wallet.substr(0, 100), WalletPathKind::NotAWallet},
        {"home.stw", wallet + "records", WalletPathKind::Wallet},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = folder.file(f.name);
        { std::ofstream(path, std::ios::binary) << f.content; }
        EXPECT_EQ(examineWalletPath(path), f.kind);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), f.content);
    }
    EXPECT_EQ(examineWalletPath(folder.file("none.stw")), WalletPathKind::Missing);
    // A directory exists but is no regular file, so it is neither Missing nor NotAWallet.
    EXPECT_EQ(examineWalletPath(folder.path().string()), WalletPathKind::Other);
    // A FIFO is never opened for reading, which would wait for a writer.
    const std::string fifo = folder.file("pipe.stw");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(examineWalletPath(fifo), WalletPathKind::Other);
}

}  // namespace
}  // namespace stashfolio::platform
