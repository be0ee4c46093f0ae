// A wallet file that another program replaced or changed since it was opened is never
// written: every write is refused with its own cause and leaves every file as it was.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "wallet_fixture.h"

namespace stashfolio::testing {
namespace {

using store::FileError;

// What another program may do to the wallet while it is open.
struct Interference {
    const char* name;
    std::function<void(MemoryFileSystem&, const std::string& path)> act;
};

const Interference kInterferences[] = {
    {"a new file renamed over it",
     [](MemoryFileSystem& files, const std::string& path) { files.replaceFile(path, files.bytes(path)); }},
    {"written in place, same size",
     [](MemoryFileSystem& files, const std::string& path) { files.setBytes(path, files.bytes(path)); }},
    {"grown in place",
     [](MemoryFileSystem& files, const std::string& path) {
         auto bytes = files.bytes(path);
         bytes.push_back(0);
         files.setBytes(path, bytes);
     }},
    {"removed", [](MemoryFileSystem& files, const std::string& path) { files.remove(path); }},
};

// The writes of the store, each as one call that reports success.
struct Write {
    const char* name;
    std::function<bool(store::WalletFile&)> run;
};

const Write kWrites[] = {
    {"append",
     [](store::WalletFile& w) {
         store::CategoryRecord record;
         record.setId(900);
         record.setName(u"Appended");
         return w.appendRecords({record.bytes().begin(), record.bytes().end()});
     }},
    {"header save", [](store::WalletFile& w) { return w.saveHeader(); }},
    {"new record id", [](store::WalletFile& w) { return w.nextRecordId() != 0; }},
    {"rewrite", [](store::WalletFile& w) { return w.rewrite(w.header(), [](auto&, auto&) { return true; }); }},
    {"password change", [](store::WalletFile& w) { return w.setPassword("another", "correct horse"); }},
};

class FileIdentityTest : public WalletTest {
protected:
    void SetUp() override {
        WalletTest::SetUp();
        freshWallet();
    }

    // A new wallet with the ready-made categories, protected, and the key held.
    void freshWallet() {
        wallet->close();
        for (const auto& path : files.paths()) files.remove(path);
        createWallet(true, true);
        ASSERT_TRUE(wallet->checkPassword(kPassword, true));
    }

    std::map<std::string, std::vector<std::uint8_t>> everyFile() const {
        std::map<std::string, std::vector<std::uint8_t>> all;
        for (const auto& path : files.paths()) all[path] = files.bytes(path);
        return all;
    }

    // The held file's bytes, read through the wallet's own open file.
    std::vector<std::uint8_t> heldBytes() {
        std::vector<std::uint8_t> bytes(*wallet->file()->size());
        wallet->file()->readAt(0, bytes);
        return bytes;
    }
};

TEST_F(FileIdentityTest, EveryWriteIsRefusedAfterAnyInterferenceAndChangesNothing) {
    for (const Interference& interference : kInterferences) {
        for (const Write& write : kWrites) {
            SCOPED_TRACE(std::string(write.name) + " after " + interference.name);
            freshWallet();
            interference.act(files, kPath);
            const auto filesBefore = everyFile();
            const auto heldBefore = heldBytes();

            int notices = 0;
            wallet->setReplacedNotice([&] { ++notices; });
            EXPECT_TRUE(wallet->changedOnDisk());
            EXPECT_FALSE(write.run(*wallet));
            EXPECT_EQ(wallet->lastError(), FileError::Replaced);
            EXPECT_GE(notices, 1);
            EXPECT_EQ(everyFile(), filesBefore);
            EXPECT_EQ(heldBytes(), heldBefore);
        }
    }
}

// The program's own writes move the identity on: a run of every kind of write goes through,
// and the file it leaves is what the path names.
TEST_F(FileIdentityTest, TheProgramsOwnWritesAreNoInterference) {
    wallet->setReplacedNotice([] { ADD_FAILURE() << "a write of the program itself was refused"; });
    for (const Write& write : kWrites) {
        SCOPED_TRACE(write.name);
        EXPECT_TRUE(write.run(*wallet));
        EXPECT_FALSE(wallet->changedOnDisk());
    }
    EXPECT_NE(wallet->addCategory(u"After all", 500, 0, 1), 0u);
    EXPECT_FALSE(wallet->changedOnDisk());
}

// A replacement that lands while a rewrite is under way is caught before the new file is put
// in place: the replacement stays, and the rewrite's new file is gone.
TEST_F(FileIdentityTest, AReplacementDuringARewriteRefusesItsRename) {
    const std::vector<std::uint8_t> replacement = files.bytes(kPath);
    bool replaced = false;
    const auto filesBefore = everyFile();
    EXPECT_FALSE(wallet->rewrite(wallet->header(), [&](auto&, auto&) {
        if (!replaced) files.replaceFile(kPath, replacement);
        replaced = true;
        return true;
    }));
    EXPECT_EQ(wallet->lastError(), FileError::Replaced);
    EXPECT_EQ(everyFile(), filesBefore);
}

// Restoring an earlier version puts a file in place by a rename, as a rewrite does.
TEST_F(FileIdentityTest, ARestoreOverAReplacedFileIsRefused) {
    files.setBytes("/wallets/earlier.stw", files.bytes(kPath));
    files.replaceFile(kPath, files.bytes(kPath));
    const auto before = everyFile();
    const auto earlier = files.openShared("/wallets/earlier.stw");
    ASSERT_TRUE(earlier);
    EXPECT_FALSE(wallet->restoreFrom(*earlier));
    EXPECT_EQ(wallet->lastError(), FileError::Replaced);
    EXPECT_EQ(everyFile(), before);
}

// Opening again takes the file on disk as the one the wallet holds.
TEST_F(FileIdentityTest, OpeningAgainTakesTheNewFile) {
    files.replaceFile(kPath, files.bytes(kPath));
    wallet->close();
    ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Opened);
    EXPECT_FALSE(wallet->changedOnDisk());
    EXPECT_NE(wallet->addCategory(u"Taken", 500, 0, 1), 0u);
}

}  // namespace
}  // namespace stashfolio::testing
