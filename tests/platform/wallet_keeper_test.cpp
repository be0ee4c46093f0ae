// The wallet keeper over real folders: earlier versions kept and restored, and the journal
// of written records that gives back what a sync tool overwrote.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "forms/card_forms.h"
#include "platform/backup_shelf.h"
#include "platform/file_keeper.h"
#include "platform/journal_recovery.h"
#include "platform/posix_file_system.h"
#include "store/text.h"
#include "store/wallet_records.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/recording_host.h"
#include "support/single_faults.h"
#include "support/temp_folder.h"

namespace stashfolio::platform {
namespace {

namespace fs = std::filesystem;
using Kept = BackupShelf::Kept;

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KeeperTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    std::string walletPath = folder.file("synced/home.stw");
    std::string dataFolder = folder.file("data/stashfolio");
    PosixFileSystem files;
    testing::FakeClock clock;
    testing::RecordingHost host;
    forms::FormCatalog forms;
    std::unique_ptr<FileKeeper> keeper;
    std::unique_ptr<store::WalletFile> wallet;
    std::unique_ptr<store::WalletRecords> records;
    std::vector<FileKeeper::Notice> notices;
    std::uint32_t category = 0;

    void SetUp() override {
        fs::create_directories(folder.file("synced"));
        clock.setLocal({2026, 12, 5, 18, 10, 42, 37, 123});
        startKeeper({});
        ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Created);
        category = records->addCategory("Banking", 502, 0, 61);
        ASSERT_NE(category, 0u);
        wallet->close();
        fs::remove_all(dataFolder);  // each test starts with nothing kept
        startKeeper({});
    }

    void startKeeper(KeeperOptions options) {
        records.reset();
        wallet.reset();
        keeper = std::make_unique<FileKeeper>(dataFolder, options, clock);
        keeper->setNotice([this](FileKeeper::Notice notice, const std::string&) { notices.push_back(notice); });
        wallet = std::make_unique<store::WalletFile>(store::WalletServices{files, clock, host, nullptr, keeper.get()});
        records = std::make_unique<store::WalletRecords>(*wallet, forms);
    }

    void reopen() {
        wallet->close();
        ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Opened);
    }

    std::uint32_t addCard(const std::string& name, const std::vector<std::uint8_t>& payload = {}) {
        store::CardRecord card;
        card.setCategory(category);
        card.setForm(500);
        card.setName(store::utf8ToUtf16(name));
        clock.advanceSeconds(1);
        return records->writeCard(card, payload);
    }

    std::vector<EarlierVersion> versions() { return keeper->backups().list(files.resolvedPath(walletPath), files); }

    std::vector<std::string> cardNames() {
        std::vector<std::string> names;
        for (const auto& card : records->listAll().cards) names.push_back(store::utf16ToUtf8(card.name()));
        return names;
    }
};

// ---- Earlier versions ----

TEST_F(KeeperTest, TheFirstChangeOfASessionKeepsACopyAndEveryRewriteALink) {
    reopen();
    const std::string beforeFirst = contentsOf(walletPath);
    const std::uint32_t first = addCard("First");
    EXPECT_EQ(keeper->lastKept(), Kept::Copied);  // ext4 and tmpfs offer no clone
    addCard("Second");  // a second change in place keeps nothing more
    const std::string beforeRename = contentsOf(walletPath);
    clock.advanceSeconds(1);
    ASSERT_TRUE(records->renameCard(first, "Renamed"));
    EXPECT_EQ(keeper->lastKept(), Kept::Linked);

    const auto kept = versions();
    ASSERT_EQ(kept.size(), 2u);
    // The header's time of saving changes before every change; the records are as they were.
    EXPECT_EQ(contentsOf(kept[0].path).substr(store::format::kHeaderSize),
              beforeRename.substr(store::format::kHeaderSize));
    EXPECT_EQ(kept[0].cards, 2u);
    EXPECT_EQ(contentsOf(kept[1].path).substr(store::format::kHeaderSize),
              beforeFirst.substr(store::format::kHeaderSize));
    EXPECT_EQ(kept[1].cards, 0u);
    for (const auto& version : kept) {
        EXPECT_FALSE(version.damaged);
        EXPECT_EQ(fs::status(version.path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(fs::status(fs::path(kept[0].path).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(notices.empty());
}

// A rewrite that cannot be put in place leaves the wallet as it was, and the version kept
// for it is a link to that same file: the change in place that follows still keeps a copy
// of what the file held before it.
TEST_F(KeeperTest, AfterARewriteThatFailedTheNextChangeInPlaceStillKeepsACopy) {
    testing::FaultyFileSystem faulty(files);
    records.reset();
    wallet = std::make_unique<store::WalletFile>(store::WalletServices{faulty, clock, host, nullptr, keeper.get()});
    records = std::make_unique<store::WalletRecords>(*wallet, forms);
    ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Opened);
    const std::uint32_t first = addCard("First");
    wallet->close();
    ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Opened);
    const std::string beforeAdd = contentsOf(walletPath);

    faulty.failCall(testing::FaultyFileSystem::Call::Rename, 1);
    clock.advanceSeconds(1);
    EXPECT_FALSE(records->renameCard(first, "Renamed"));
    EXPECT_EQ(keeper->lastKept(), Kept::Linked);
    EXPECT_EQ(contentsOf(walletPath).substr(store::format::kHeaderSize), beforeAdd.substr(store::format::kHeaderSize));
    addCard("Second");
    EXPECT_EQ(keeper->lastKept(), Kept::Copied);
    const auto kept = versions();
    const bool heldBeforeAdd = std::any_of(kept.begin(), kept.end(), [&](const EarlierVersion& version) {
        return contentsOf(version.path).substr(store::format::kHeaderSize) == beforeAdd.substr(store::format::kHeaderSize);
    });
    EXPECT_TRUE(heldBeforeAdd);
}

TEST_F(KeeperTest, TheLastNVersionsAreKeptAndNoneWhenNIsZero) {
    struct Case {
        std::uint32_t kept;
        std::size_t expected;
    };
    for (const Case& c : {Case{3, 3u}, Case{1, 1u}, Case{0, 0u}}) {
        SCOPED_TRACE(c.kept);
        fs::remove_all(dataFolder);
        startKeeper({.keptVersions = c.kept});
        reopen();
        const std::uint32_t card = addCard("Card");
        for (int round = 0; round < 5; ++round) {
            clock.advanceSeconds(1);
            ASSERT_TRUE(records->renameCard(card, "Name " + std::to_string(round)));
        }
        const std::string lastBefore = versions().empty() ? "" : contentsOf(versions().front().path);
        EXPECT_EQ(versions().size(), c.expected);
        if (c.expected > 0) {
            EXPECT_NE(lastBefore.find("N\0a\0m\0e\0 \0" "3", 0, 11), std::string::npos) << "the newest is kept";
        }
        EXPECT_EQ(fs::exists(fs::path(dataFolder) / "backups"), c.expected > 0);
    }
}

// Fewer versions asked for after more were kept: the next change leaves only as many, and none
// once the setting is 0; the change itself is saved all the same.
TEST_F(KeeperTest, KeptVersionsTurnedDownAfterUseLeaveOnlyThatManyAtTheNextChange) {
    for (const std::uint32_t kept : {2u, 1u, 0u}) {
        SCOPED_TRACE(kept);
        fs::remove_all(dataFolder);
        startKeeper({.keptVersions = 5});
        reopen();
        const std::uint32_t card = addCard("Card");
        for (int round = 0; round < 4; ++round) ASSERT_TRUE(records->renameCard(card, "Name " + std::to_string(round)));
        ASSERT_EQ(versions().size(), 5u);

        startKeeper({.keptVersions = kept});
        reopen();
        ASSERT_TRUE(records->renameCard(card, "Last"));
        EXPECT_EQ(versions().size(), kept);
        EXPECT_EQ(records->readCardRecord(card)->name(), u"Last");
    }
}

TEST_F(KeeperTest, ABackupFolderThatCannotBeWrittenTurnsBackupsOffOnceAndNeverBlocksASave) {
    fs::create_directories(dataFolder);
    std::ofstream(dataFolder + "/backups") << "in the way";
    startKeeper({});
    for (int session = 0; session < 2; ++session) {
        reopen();
        const std::uint32_t card = addCard("Card " + std::to_string(session));
        ASSERT_NE(card, 0u);
        ASSERT_TRUE(records->renameCard(card, "Renamed " + std::to_string(session)));
    }
    EXPECT_EQ(notices, std::vector<FileKeeper::Notice>{FileKeeper::Notice::BackupsOff});
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"Renamed 0", "Renamed 1"}));
}

TEST_F(KeeperTest, ADamagedVersionIsListedAsSuchAndNotRestored) {
    reopen();
    addCard("Kept");
    addCard("Later");
    ASSERT_EQ(versions().size(), 1u);
    const std::string path = versions().front().path;
    fs::resize_file(path, 600);  // shorter than a header
    const auto listed = versions();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed.front().damaged);

    const std::string before = contentsOf(walletPath);
    EXPECT_EQ(restoreEarlierVersion(*wallet, path, files), RestoreResult::Damaged);
    EXPECT_EQ(contentsOf(walletPath), before);
    EXPECT_EQ(cardNames().size(), 2u);
}

TEST_F(KeeperTest, RestoringAVersionKeepsThePresentContentAndForgetsWhatItTookAway) {
    reopen();
    addCard("Old");
    const std::uint32_t renamed = addCard("Before");
    ASSERT_TRUE(records->renameCard(renamed, "After"));
    const auto kept = versions();
    ASSERT_EQ(kept.size(), 2u);
    const std::string present = contentsOf(walletPath);

    ASSERT_EQ(restoreEarlierVersion(*wallet, kept.back().path, files), RestoreResult::Restored);
    EXPECT_TRUE(cardNames().empty());
    EXPECT_FALSE(wallet->isLocked());
    const auto after = versions();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(contentsOf(after.front().path) == present) << "the newest version is what the restore replaced";

    // The cards the restore took away are not offered back as lost to a sync tool.
    const auto missing = findMissing(*wallet, keeper->journalOf(files.resolvedPath(walletPath)).read());
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());
}

// A restore with any one call of the file layer failing alone, a write cut short among them:
// it is told, and the wallet holds what it held or the version, whole.
TEST_F(KeeperTest, ARestoreWithAnyOneCallFailingIsToldAndLeavesTheWalletOrTheVersionWhole) {
    reopen();
    addCard("Old");
    const std::uint32_t renamed = addCard("Before");
    ASSERT_TRUE(records->renameCard(renamed, "After"));
    // Beside the backups, which the attempts fill and prune.
    const std::string version = folder.file("version.stw");
    fs::copy_file(versions().back().path, version);
    const std::string present = contentsOf(walletPath);
    const std::string restored = contentsOf(version);
    ASSERT_NE(present, restored);
    testing::FaultyFileSystem faulty(files);
    wallet->close();
    records.reset();
    wallet = std::make_unique<store::WalletFile>(store::WalletServices{faulty, clock, host, nullptr, keeper.get()});
    const auto prepare = [&] {
        wallet->close();
        std::ofstream(walletPath, std::ios::binary | std::ios::trunc) << present;
        ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Opened);
    };
    testing::forEachSingleFault(
        faulty, prepare, [&] { return restoreEarlierVersion(*wallet, version, faulty) == RestoreResult::Restored; },
        [&](const testing::SingleFault& fault, bool reported) {
            EXPECT_FALSE(reported);
            const std::string now = contentsOf(walletPath);
            EXPECT_TRUE(now == present || now == restored);
            if (fault.call == testing::FaultyFileSystem::Call::SyncFolder) {
                EXPECT_TRUE(now == restored);
            }
            EXPECT_EQ(contentsOf(version), restored);
        });
}

TEST_F(KeeperTest, VersionsTheSyncToolKeptAreListedBesideOurs) {
    fs::create_directories(folder.file("synced/.stversions"));
    fs::copy_file(walletPath, folder.file("synced/.stversions/home~20261201-093000.stw"));
    std::ofstream(folder.file("synced/.stversions/other~20261201-093000.stw")) << "not ours";
    std::ofstream(folder.file("synced/.stversions/home~garbage.stw")) << "no date";
    reopen();
    addCard("Card");
    const auto listed = versions();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].source, EarlierVersion::Source::Program);
    EXPECT_EQ(listed[1].source, EarlierVersion::Source::SyncTool);
    EXPECT_FALSE(listed[1].damaged);
    std::tm local{};
    const std::time_t taken = listed[1].taken;
    localtime_r(&taken, &local);
    EXPECT_EQ(local.tm_mday, 1);
    EXPECT_EQ(local.tm_hour, 9);
    EXPECT_EQ(local.tm_min, 30);
}

// ---- The journal ----

// What a sync tool does: its copy, made earlier, renamed over the wallet.
void replaceBehindItsBack(const std::string& path, const std::string& content) {
    const std::string made = path + ".synctool";
    std::ofstream(made, std::ios::binary) << content;
    fs::rename(made, path);
}

// An import writes its cards in one rewrite: they are journalled in one append, and of more
// than three quarters of the journal holds only the newest that fit there are made at all, so
// the next change finds room.
TEST_F(KeeperTest, AChangeThatWroteMoreThanTheJournalHoldsKeepsTheNewestRecordsThatFit) {
    startKeeper({.journalMiB = 1});
    ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Opened);
    const std::size_t cards = 6000;  // 1.5 MiB of records
    std::vector<std::uint8_t> appended;
    for (std::size_t i = 0; i < cards; ++i) {
        store::CardRecord card;
        card.setU32(store::format::card::kTag, store::format::kCardTag);
        card.setId(static_cast<std::uint32_t>(60000 + i));
        card.setCategory(category);
        card.setForm(500);
        appended.insert(appended.end(), card.bytes().begin(), card.bytes().end());
    }
    ASSERT_TRUE(wallet->rewrite(wallet->header(), [](const auto&, auto&) { return true; }, appended));

    const std::string journalFile = keeper->journalOf(files.resolvedPath(walletPath)).path();
    const auto journal = keeper->journalOf(files.resolvedPath(walletPath)).read();
    const std::size_t fit =
        ((1u << 20) - (1u << 18) - kJournalFileHeaderSize) / journalEntrySize(store::format::kRecordSize);
    ASSERT_EQ(journal.size(), fit);
    EXPECT_EQ(journal.front().id, 60000 + cards - fit);
    EXPECT_EQ(journal.back().id, 60000 + cards - 1);
    EXPECT_LE(fs::file_size(journalFile), (1u << 20) - (1u << 18));
    EXPECT_TRUE(notices.empty());
}

TEST_F(KeeperTest, ACardARenameOverwroteIsOfferedAndPutBack) {
    reopen();
    const std::string synced = contentsOf(walletPath);
    const std::uint32_t lost = addCard("Written here");
    wallet->close();
    replaceBehindItsBack(walletPath, synced);

    ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Opened);
    const auto journal = keeper->journalOf(files.resolvedPath(walletPath)).read();
    auto missing = findMissing(*wallet, journal);
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->cards.size(), 1u);
    EXPECT_EQ(missing->cards[0].id, lost);
    ASSERT_TRUE(putBack(*wallet, *missing));
    EXPECT_EQ(cardNames(), std::vector<std::string>{"Written here"});
    EXPECT_GE(wallet->header().nextRecordId(), lost);

    missing = findMissing(*wallet, keeper->journalOf(files.resolvedPath(walletPath)).read());
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty()) << "nothing is offered twice";
}

// Both computers add a card at once and count the same id for it; the sync tool keeps the
// other computer's wallet. Our card comes back under a new id beside the other one, and once
// it is in the wallet under any id (as a merge of a conflict copy leaves it) it is not offered.
TEST_F(KeeperTest, ACardWhoseIdAnotherComputerGaveToAnotherCardComesBackUnderANewId) {
    reopen();
    const std::string synced = contentsOf(walletPath);
    const std::uint32_t ours = addCard("Added here");
    wallet->close();
    replaceBehindItsBack(walletPath, synced);
    {
        store::WalletFile other{store::WalletServices{files, clock, host}};
        store::WalletRecords otherRecords{other, forms};
        ASSERT_EQ(other.open(walletPath, "secret"), store::OpenResult::Opened);
        store::CardRecord card;
        card.setCategory(category);
        card.setForm(500);
        card.setName(store::utf8ToUtf16("Added there"));
        clock.advanceSeconds(1);
        ASSERT_EQ(otherRecords.writeCard(card, {}), ours);
        other.close();
    }

    ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Opened);
    const auto journal = keeper->journalOf(files.resolvedPath(walletPath)).read();
    auto missing = findMissing(*wallet, journal);
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->cards.size(), 1u);
    ASSERT_TRUE(putBack(*wallet, *missing));
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"Added there", "Added here"}));
    const auto listed = records->listAll().cards;
    EXPECT_NE(listed[0].id(), listed[1].id());
    EXPECT_GT(wallet->header().nextRecordId(), ours);

    missing = findMissing(*wallet, keeper->journalOf(files.resolvedPath(walletPath)).read());
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty()) << "a card held under another id is not missing";
}

TEST_F(KeeperTest, ADeletedCardOrOneChangedLaterElsewhereIsNotOffered) {
    reopen();
    const std::uint32_t deleted = addCard("Deleted here");
    ASSERT_TRUE(records->deleteCard(deleted));
    // A card renamed on the other computer is known as the same one by its values.
    const std::uint32_t replacedThere = addCard("Replaced there", {1, 2, 3, 4});
    const std::uint32_t changed = addCard("Changed here");
    const std::string synced = contentsOf(walletPath);
    ASSERT_TRUE(records->renameCard(changed, "Changed twice"));
    wallet->close();
    replaceBehindItsBack(walletPath, synced);
    {
        // The other computer, with no journal of this one, changes a card later.
        store::WalletFile other{store::WalletServices{files, clock, host}};
        store::WalletRecords otherRecords{other, forms};
        ASSERT_EQ(other.open(walletPath, "secret"), store::OpenResult::Opened);
        clock.advanceSeconds(60);
        ASSERT_TRUE(otherRecords.renameCard(replacedThere, "Newer there"));
        other.close();
    }

    ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Opened);
    const auto missing = findMissing(*wallet, keeper->journalOf(files.resolvedPath(walletPath)).read());
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->cards.size(), 1u);
    EXPECT_EQ(missing->cards[0].id, changed);
    ASSERT_TRUE(putBack(*wallet, *missing));
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"Newer there", "Changed twice"}));
}

TEST_F(KeeperTest, AProtectedCardComesBackEncipheredAndOnlyUnderTheKeyItWasWrittenWith) {
    reopen();
    ASSERT_TRUE(wallet->checkPassword("secret", true));
    const std::uint32_t vault = records->addCategory("Vault", 502, 1, 61);
    const std::string synced = contentsOf(walletPath);
    store::CardRecord card;
    card.setCategory(vault);
    card.setForm(500);
    card.setName(store::utf8ToUtf16("PIN card"));
    const std::vector<std::uint8_t> payload{0x90, 0x01, 0, 0, 4, 0, 0, 0, '4', 0, '2', 0};
    const std::uint32_t id = records->writeCard(card, payload);
    ASSERT_NE(id, 0u);
    const auto journal = keeper->journalOf(files.resolvedPath(walletPath)).read();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(std::search(journal.back().record.begin(), journal.back().record.end(), payload.begin(), payload.end()),
              journal.back().record.end())
        << "the journal holds the payload enciphered";
    wallet->close();
    replaceBehindItsBack(walletPath, synced);

    struct Case {
        const char* what;
        bool changePassword;
        std::size_t offered;
    };
    for (const Case& c : {Case{"under another password", true, 0}, Case{"under its own", false, 1}}) {
        SCOPED_TRACE(c.what);
        replaceBehindItsBack(walletPath, synced);
        ASSERT_EQ(wallet->open(walletPath, "secret"), store::OpenResult::Opened);
        ASSERT_TRUE(wallet->checkPassword("secret", true));
        if (c.changePassword) {
            ASSERT_TRUE(wallet->setPassword("other", "secret"));
        }
        const auto missing = findMissing(*wallet, keeper->journalOf(files.resolvedPath(walletPath)).read());
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->cards.size(), c.offered);
        if (c.offered == 1) {
            ASSERT_TRUE(putBack(*wallet, *missing));
            const auto content = records->readCard(id);
            ASSERT_TRUE(content);
            EXPECT_EQ(content->payload, payload);
        }
        wallet->close();
    }
}

}  // namespace
}  // namespace stashfolio::platform
