#include "platform/file_keeper.h"

#include <algorithm>

#include "platform/keeper_folders.h"
#include "platform/posix_files.h"
#include "store/format.h"

namespace stashfolio::platform {

FileKeeper::FileKeeper(std::string dataFolder, KeeperOptions options, const store::Clock& clock)
    : dataFolder_(std::move(dataFolder)),
      options_(options),
      clock_(clock),
      backups_(files::joinPath(dataFolder_, "backups"), dataFolder_.empty() ? 0 : options.keptVersions, clock) {
    backups_.setTurnedOff([this](const std::string& folder) { tell(Notice::BackupsOff, folder); });
}

void FileKeeper::tell(Notice notice, const std::string& folder) {
    if (notice_) notice_(notice, folder);
}

void FileKeeper::beforeChange(const std::string& walletPath, store::File& current, Change change, bool firstOfSession) {
    // A replacement leaves the old file as it is, so a link keeps it for nothing; a change in
    // place needs a clone or a copy, which is made once a session.
    const bool replacing = change == Change::Replace;
    lastKept_ = backups_.keep(walletPath, current, replacing, !replacing || firstOfSession);
}

WalletJournal& FileKeeper::journalOf(const std::string& walletPath) {
    auto& journal = journals_[walletPath];
    if (!journal) {
        const std::string file = files::joinPath(files::joinPath(dataFolder_, "journal"), keptNameOf(walletPath) + ".sfj");
        journal = std::make_unique<WalletJournal>(
            file, JournalBounds{options_.journalDays, static_cast<std::uint64_t>(options_.journalMiB) << 20});
    }
    return *journal;
}

void FileKeeper::append(const std::string& walletPath, std::vector<JournalEntry> entries) {
    if (dataFolder_.empty() || journalFailed_) return;
    const std::int64_t now = store::toFileTime(clock_.utcNow()).value_or(0);
    for (auto& entry : entries) entry.time = now;
    WalletJournal& journal = journalOf(walletPath);
    if (journal.append(entries, now)) return;
    journalFailed_ = true;
    tell(Notice::JournalFailed, files::parentFolder(journal.path()));
}

namespace {

// How many of the last records fit three quarters of the journal's size bound together (at
// least one): dropping old entries leaves that much, so no entry is made for the others.
std::size_t newestThatFit(std::span<const std::span<const std::uint8_t>> records, std::uint64_t bound) {
    std::size_t count = 0;
    std::uint64_t total = kJournalFileHeaderSize;
    while (count < records.size()) {
        total += journalEntrySize(records[records.size() - 1 - count].size());
        if (count > 0 && total > bound) break;
        ++count;
    }
    return count;
}

}  // namespace

void FileKeeper::recordsWritten(const std::string& walletPath, const store::WalletHeader& header,
                                std::span<const std::span<const std::uint8_t>> records) {
    if (dataFolder_.empty() || journalFailed_) return;
    const std::uint64_t bound = static_cast<std::uint64_t>(options_.journalMiB) << 20;
    std::vector<JournalEntry> entries(newestThatFit(records, bound - bound / 4));
    const auto newest = records.last(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        JournalEntry& entry = entries[i];
        const auto record = newest[i];
        entry.kind = store::getU32(record.data()) == store::format::kCategoryTag ? store::RecordKind::Category
                                                                                 : store::RecordKind::Card;
        entry.id = store::getU32(record.data() + 4);
        std::copy_n(header.data() + store::format::header::kVerification, entry.keyMark.size(), entry.keyMark.begin());
        entry.record.assign(record.begin(), record.end());
    }
    append(walletPath, std::move(entries));
}

void FileKeeper::recordRemoved(const std::string& walletPath, store::RecordKind kind, std::uint32_t id) {
    JournalEntry entry;
    entry.action = JournalEntry::Action::Removed;
    entry.kind = kind;
    entry.id = id;
    append(walletPath, {std::move(entry)});
}

}  // namespace stashfolio::platform
