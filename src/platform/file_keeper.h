#pragma once
// The wallet keeper of both programs: earlier versions in <data>/backups and the journal of
// written records in <data>/journal, under the program's data folder, never in the wallet's
// own (synced) folder. Neither ever holds up or fails a change of the wallet: a folder that
// cannot be written turns that part off, and the program is told once.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/backup_shelf.h"
#include "platform/wallet_journal.h"
#include "store/datetime.h"
#include "store/wallet_keeper.h"

namespace stashfolio::platform {

struct KeeperOptions {
    std::uint32_t keptVersions = 10;  // per wallet; 0 keeps none
    std::uint32_t journalDays = 90;
    std::uint32_t journalMiB = 64;
};

class FileKeeper final : public store::WalletKeeper {
public:
    enum class Notice {
        BackupsOff,     // the backups folder cannot be written: no more earlier versions
        JournalFailed,  // the journal cannot be written: changes go on without it
    };

    // dataFolder: the program's data folder; empty keeps nothing.
    FileKeeper(std::string dataFolder, KeeperOptions options, const store::Clock& clock);

    // Each notice comes once, with the folder concerned.
    void setNotice(std::function<void(Notice, const std::string& folder)> notice) { notice_ = std::move(notice); }

    void beforeChange(const std::string& walletPath, store::File& current, Change change, bool firstOfSession) override;
    void recordsWritten(const std::string& walletPath, const store::WalletHeader& header,
                        std::span<const std::span<const std::uint8_t>> records) override;
    void recordRemoved(const std::string& walletPath, store::RecordKind kind, std::uint32_t id) override;

    BackupShelf& backups() { return backups_; }
    // The journal of the wallet at its resolved path.
    WalletJournal& journalOf(const std::string& walletPath);
    // How the last version was put aside (for the benchmark and tests).
    BackupShelf::Kept lastKept() const { return lastKept_; }

private:
    void append(const std::string& walletPath, std::vector<JournalEntry> entries);
    void tell(Notice notice, const std::string& folder);

    std::string dataFolder_;
    KeeperOptions options_;
    const store::Clock& clock_;
    BackupShelf backups_;
    std::map<std::string, std::unique_ptr<WalletJournal>> journals_;
    std::function<void(Notice, const std::string&)> notice_;
    bool journalFailed_ = false;
    BackupShelf::Kept lastKept_ = BackupShelf::Kept::Skipped;
};

}  // namespace stashfolio::platform
