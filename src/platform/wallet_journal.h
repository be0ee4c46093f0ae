#pragma once
// The journal of one wallet: every record this machine wrote to the wallet, as it was written
// (a protected card's payload stays enciphered), and every record it removed, in the order it
// did so. It lives outside the wallet's folder, so a sync tool that overwrites the wallet
// leaves it alone. Its file format is described in journal_format.md beside the store's.

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/file_system.h"
#include "store/record_walk.h"

namespace stashfolio::platform {

struct JournalEntry {
    enum class Action : std::uint8_t { Written = 1, Removed = 2 };

    std::int64_t time = 0;  // UTC, in 100-nanosecond units since 1601 (the store's file time)
    Action action = Action::Written;
    store::RecordKind kind = store::RecordKind::Card;
    std::uint32_t id = 0;
    // The first 8 bytes of the wallet's verification block when the record was written: they
    // change with the key, so a protected card is known to be enciphered under the present one.
    std::array<std::uint8_t, 8> keyMark{};
    std::vector<std::uint8_t> record;    // the whole record; empty for a removal

    bool operator==(const JournalEntry&) const = default;
};

struct JournalBounds {
    // An entry older than this is dropped; one exactly this old is kept.
    std::int64_t maxAgeDays = 90;
    // The file never grows past this (its newest entry alone may be larger).
    std::uint64_t maxBytes = 64ull << 20;
};

inline constexpr std::size_t kJournalFileHeaderSize = 8;

std::vector<std::uint8_t> encodeJournalEntry(const JournalEntry& entry);
// The bytes an entry takes in the journal file, framing included, for a record of that length.
std::uint64_t journalEntrySize(std::size_t recordBytes);

struct DecodedJournal {
    std::vector<JournalEntry> entries;
    std::uint64_t goodEnd = 0;  // just behind the last whole entry
};
// The whole entries of a journal file's bytes, up to the first torn or damaged one. A file
// whose header is wrong holds none.
DecodedJournal decodeJournal(std::span<const std::uint8_t> bytes);

class WalletJournal {
public:
    WalletJournal(std::string path, JournalBounds bounds) : path_(std::move(path)), bounds_(bounds) {}

    // Appends the entries in one write and syncs them once, dropping first what lies past the
    // bounds at `now` and any torn tail; false when the journal could not be written.
    bool append(std::span<const JournalEntry> entries, std::int64_t now);
    bool append(const JournalEntry& entry, std::int64_t now) { return append({&entry, 1}, now); }
    // Every whole entry, oldest first; none when there is no journal.
    std::vector<JournalEntry> read() const;
    // Whether the last look for records the wallet lacks found none, and neither the journal
    // nor the wallet (of that identity now) changed since, so a new look would find none
    // either. Kept in NAME.sfj.settled beside the journal.
    bool settledFor(const store::FileIdentity& wallet) const;
    // Notes that the wallet of that identity lacks nothing of the journal as it is now. Best
    // effort: a note that could not be written only costs the next look.
    void markSettled(const store::FileIdentity& wallet) const;
    const std::string& path() const { return path_; }

private:
    std::optional<DecodedJournal> readAll(int fd) const;
    // The note of a settled journal for the wallet: the journal's identity and the wallet's.
    std::optional<std::vector<std::uint8_t>> settledNote(const store::FileIdentity& wallet) const;
    bool rewriteWithin(DecodedJournal& journal, std::uint64_t room, std::int64_t now);

    // What this object last learnt of the journal file, so that an append by the same program
    // does not read the whole journal again.
    struct Known {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t goodEnd = 0;  // also the file's size
        std::optional<std::int64_t> firstTime;
    };
    // Known from the note NAME.sfj.end that the last append left, when it tells of the
    // journal as it is now, so that a program appending anew need not read it all.
    std::optional<Known> notedEnd(const struct stat& info) const;

    std::string path_;
    JournalBounds bounds_;
    std::optional<Known> known_;
};

}  // namespace stashfolio::platform
