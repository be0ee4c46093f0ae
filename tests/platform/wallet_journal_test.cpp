// The journal file: whole entries survive, a torn or damaged tail is ignored and cut away by
// the next append, and the file keeps within its bounds of age and size.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "durability_watch.h"
#include "platform/wallet_journal.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace stashfolio::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDay = 864'000'000'000;
constexpr std::int64_t kNow = 134'000'000'000'000'000;

JournalEntry entryOf(std::uint32_t id, std::int64_t time, std::size_t recordBytes = 252) {
    JournalEntry entry;
    entry.time = time;
    entry.id = id;
    entry.keyMark = {1, 2, 3, 4, 5, 6, 7, 8};
    entry.record.assign(recordBytes, static_cast<std::uint8_t>(id));
    return entry;
}

std::vector<std::uint32_t> idsOf(const std::vector<JournalEntry>& entries) {
    std::vector<std::uint32_t> ids;
    for (const auto& entry : entries) ids.push_back(entry.id);
    return ids;
}

class JournalTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    std::string path = folder.file("journal/home-abc.sfj");
};

TEST_F(JournalTest, EntriesComeBackAsWrittenInAPrivateFile) {
    WalletJournal journal(path, {});
    const JournalEntry written = entryOf(53250, kNow);
    JournalEntry removed;
    removed.time = kNow + 1;
    removed.action = JournalEntry::Action::Removed;
    removed.kind = store::RecordKind::Category;
    removed.id = 53249;
    ASSERT_TRUE(journal.append(written, kNow));
    ASSERT_TRUE(journal.append(removed, kNow));
    EXPECT_EQ(WalletJournal(path, {}).read(), (std::vector<JournalEntry>{written, removed}));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder.file("journal")).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(JournalTest, ATornOrDamagedTailIsIgnoredAndTheNextAppendFollowsTheLastWholeEntry) {
    ASSERT_TRUE(WalletJournal(path, {}).append(entryOf(1, kNow), kNow));
    const auto whole = fs::file_size(path);
    ASSERT_TRUE(WalletJournal(path, {}).append(entryOf(2, kNow), kNow));
    const auto full = fs::file_size(path);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto writeBack = [&](const std::string& content) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    };
    for (std::size_t length = whole + 1; length < full; ++length) {
        SCOPED_TRACE(length);
        writeBack(bytes.substr(0, length));
        ASSERT_EQ(idsOf(WalletJournal(path, {}).read()), std::vector<std::uint32_t>{1});
    }
    // A flipped byte anywhere in the second entry drops it alone.
    for (std::size_t at = whole; at < full; at += 37) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        writeBack(damaged);
        ASSERT_EQ(idsOf(WalletJournal(path, {}).read()), std::vector<std::uint32_t>{1}) << at;
    }
    writeBack(bytes.substr(0, whole + 5));
    ASSERT_TRUE(WalletJournal(path, {}).append(entryOf(3, kNow), kNow));
    EXPECT_EQ(idsOf(WalletJournal(path, {}).read()), (std::vector<std::uint32_t>{1, 3}));
}

TEST_F(JournalTest, EntriesOlderThanTheAgeBoundGoExactlyPastIt) {
    const JournalBounds bounds{.maxAgeDays = 90};
    WalletJournal journal(path, bounds);
    ASSERT_TRUE(journal.append(entryOf(1, kNow - 90 * kDay - 1), kNow - 90 * kDay - 1));
    ASSERT_TRUE(journal.append(entryOf(2, kNow - 90 * kDay), kNow - 90 * kDay));
    ASSERT_TRUE(journal.append(entryOf(3, kNow), kNow));
    EXPECT_EQ(idsOf(journal.read()), (std::vector<std::uint32_t>{2, 3}));
}

// Bounds set lower after the journal was used, as the settings change between runs: the next
// append leaves only what lies within them.
TEST_F(JournalTest, BoundsTurnedDownAfterUseApplyAtTheNextAppend) {
    const std::uint64_t entrySize = encodeJournalEntry(entryOf(1, kNow)).size();
    struct Case {
        const char* name;
        JournalBounds bounds;
        std::vector<std::uint32_t> kept;
    };
    const Case cases[] = {
        {"ten days", {.maxAgeDays = 10}, {3, 4}},
        {"no day", {.maxAgeDays = 0}, {4}},
        {"room for two", {.maxBytes = kJournalFileHeaderSize + 2 * entrySize}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.file("journal"));
        WalletJournal used(path, {});
        const std::int64_t daysAgo[] = {30, 20, 5};
        for (std::uint32_t id = 1; id <= 3; ++id) {
            const std::int64_t time = kNow - daysAgo[id - 1] * kDay;
            ASSERT_TRUE(used.append(entryOf(id, time), time));
        }
        WalletJournal narrowed(path, c.bounds);
        ASSERT_TRUE(narrowed.append(entryOf(4, kNow), kNow));
        EXPECT_EQ(idsOf(WalletJournal(path, {}).read()), c.kept);
    }
}

TEST_F(JournalTest, TheFileNeverGrowsPastTheSizeBound) {
    const std::uint64_t entrySize = encodeJournalEntry(entryOf(1, kNow)).size();
    struct Case {
        std::uint64_t maxBytes;
        std::vector<std::uint32_t> kept;
    };
    for (const Case& c : {Case{kJournalFileHeaderSize + 3 * entrySize, {1, 2, 3}},
                          Case{kJournalFileHeaderSize + 3 * entrySize - 1, {2, 3}},
                          Case{kJournalFileHeaderSize + entrySize, {3}}}) {
        SCOPED_TRACE(c.maxBytes);
        fs::remove_all(folder.file("journal"));
        WalletJournal journal(path, {.maxBytes = c.maxBytes});
        for (std::uint32_t id = 1; id <= 3; ++id) ASSERT_TRUE(journal.append(entryOf(id, kNow), kNow));
        EXPECT_EQ(idsOf(WalletJournal(path, {}).read()), c.kept);
        EXPECT_LE(fs::file_size(path), c.maxBytes);
    }
}

TEST_F(JournalTest, TheEntriesOfOneChangeGoInOneAppendBehindTheLastWholeEntry) {
    ASSERT_TRUE(WalletJournal(path, {}).append(entryOf(1, kNow), kNow));
    std::ofstream(path, std::ios::app | std::ios::binary) << "JENT torn";
    const std::vector<JournalEntry> change{entryOf(2, kNow), entryOf(3, kNow, 600), entryOf(4, kNow)};
    ASSERT_TRUE(WalletJournal(path, {}).append(change, kNow));
    EXPECT_EQ(idsOf(WalletJournal(path, {}).read()), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(fs::file_size(path), kJournalFileHeaderSize + journalEntrySize(252) * 3 + journalEntrySize(600));
    EXPECT_TRUE(WalletJournal(path, {}).append(std::span<const JournalEntry>{}, kNow));
}

TEST_F(JournalTest, AJournalIsSettledForTheWalletItWasNotedForUntilEitherChanges) {
    const store::FileIdentity wallet{1, 2, 3000, 4};
    WalletJournal journal(path, {});
    journal.markSettled(wallet);  // no journal yet: nothing to note
    ASSERT_TRUE(journal.append(entryOf(1, kNow), kNow));
    EXPECT_FALSE(journal.settledFor(wallet));
    journal.markSettled(wallet);
    EXPECT_TRUE(WalletJournal(path, {}).settledFor(wallet));
    for (const store::FileIdentity other : {store::FileIdentity{9, 2, 3000, 4}, store::FileIdentity{1, 9, 3000, 4},
                                            store::FileIdentity{1, 2, 3001, 4}, store::FileIdentity{1, 2, 3000, 5}}) {
        EXPECT_FALSE(journal.settledFor(other));
    }
    ASSERT_TRUE(journal.append(entryOf(2, kNow), kNow));
    EXPECT_FALSE(journal.settledFor(wallet));
    journal.markSettled(wallet);
    std::ofstream(path + ".settled", std::ios::app) << "x";  // a note that is not one
    EXPECT_FALSE(journal.settledFor(wallet));
}

// The disk fills up within an append, at any byte of the new entry or of the journal written
// anew to keep within its bounds, and the sync after the cut-short write goes through: the
// append fails, the entries before it stay, and the next one, with room again, follows them.
TEST_F(JournalTest, AnAppendCutShortAnywhereFailsAndTheNextFollowsTheWholeEntries) {
    const std::uint64_t entrySize = encodeJournalEntry(entryOf(1, kNow)).size();
    struct Case {
        const char* name;
        JournalBounds bounds;
        std::uint64_t written;  // how much of the file is written anew before the entry goes in
    };
    const Case cases[] = {
        {"an append", {}, 0},
        {"an append after the journal is written anew", {.maxBytes = kJournalFileHeaderSize + 2 * entrySize}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.file("journal"));
        WalletJournal journal(path, c.bounds);
        ASSERT_TRUE(journal.append(entryOf(1, kNow), kNow));
        ASSERT_TRUE(journal.append(entryOf(2, kNow), kNow));
        const std::vector<std::uint32_t> before = idsOf(WalletJournal(path, {}).read());
        const std::uint64_t start = c.written == 0 ? fs::file_size(path) : 0;
        const std::uint64_t end = c.written == 0 ? start + entrySize : kJournalFileHeaderSize + entrySize;
        for (std::uint64_t room = start; room < end; room += 5) {
            SCOPED_TRACE(room);
            {
                const testing::FileSizeLimit limit(room);
                EXPECT_FALSE(journal.append(entryOf(3, kNow), kNow));
            }
            EXPECT_EQ(idsOf(WalletJournal(path, {}).read()), before);
            EXPECT_FALSE(fs::exists(path + ".tmp"));
        }
        ASSERT_TRUE(journal.append(entryOf(3, kNow), kNow));
        std::vector<std::uint32_t> after = before;
        if (c.written != 0) after.erase(after.begin());
        after.push_back(3);
        EXPECT_EQ(idsOf(WalletJournal(path, {}).read()), after);
    }
}

// A journal written anew, the first one or one past its bounds, takes its name by a rename,
// and its folder is synced after that before the append reports success: else a crash could
// bring back the old journal, or none, without the entry.
TEST_F(JournalTest, AJournalWrittenAnewIsInItsFolderForGoodBeforeTheAppendSucceeds) {
    const std::uint64_t entrySize = encodeJournalEntry(entryOf(1, kNow)).size();
    WalletJournal journal(path, {.maxBytes = kJournalFileHeaderSize + entrySize});
    for (const std::uint32_t id : {1u, 2u}) {
        SCOPED_TRACE(id == 1 ? "the first journal" : "a journal past its bounds");
        testing::DurabilityWatch watch;
        ASSERT_TRUE(journal.append(entryOf(id, kNow), kNow));
        const auto& events = watch.events();
        const auto renamed = std::find(events.begin(), events.end(), "name " + path);
        ASSERT_NE(renamed, events.end());
        EXPECT_NE(std::find(renamed, events.end(), "sync " + folder.file("journal") + "/"), events.end());
        // The note of where the journal ends follows it; it is a cache, no part of the journal.
        const auto last = std::find_if(events.rbegin(), events.rend(), [](const std::string& event) {
            return event.find(".sfj.end") == std::string::npos;
        });
        ASSERT_NE(last, events.rend());
        EXPECT_EQ(*last, "sync " + path) << "the entry itself, last";
    }
}

TEST_F(JournalTest, AJournalThatCannotBeMadeFailsTheAppendAlone) {
    std::ofstream(folder.file("journal")) << "a file where the folder goes";
    EXPECT_FALSE(WalletJournal(path, {}).append(entryOf(1, kNow), kNow));
    EXPECT_TRUE(WalletJournal(path, {}).read().empty());
}

}  // namespace
}  // namespace stashfolio::platform
