#pragma once
// The earlier versions of wallets: dated copies of a wallet's previous content in the
// program's backups folder (one folder per wallet, mode 0700, each file 0600), the last N of
// each wallet; and, listed with them, the versions a sync tool keeps beside the wallet
// (".stversions/NAME~YYYYMMDD-HHMMSS.stw" in the synced folder).

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/datetime.h"
#include "store/file_system.h"
#include "store/wallet_file.h"

namespace stashfolio::platform {

struct EarlierVersion {
    enum class Source { Program, SyncTool };

    std::string path;
    std::time_t taken = 0;  // when the version was put aside
    std::uint64_t size = 0;
    std::uint32_t cards = 0;
    bool damaged = false;  // not a wallet, or its records cannot all be read: never restored
    Source source = Source::Program;
};

class BackupShelf {
public:
    // How a version was put aside.
    enum class Kept { Linked, Cloned, Copied, Skipped, Failed };

    // folder: the backups folder; kept: how many versions each wallet keeps (0: none).
    BackupShelf(std::string folder, std::uint32_t kept, const store::Clock& clock)
        : folder_(std::move(folder)), kept_(kept), clock_(clock) {}

    // Called once, with the folder, when the backups folder cannot be written: backups are
    // off from then on, and every change goes on without them.
    void setTurnedOff(std::function<void(const std::string& folder)> told) { turnedOff_ = std::move(told); }
    bool isOff() const { return off_ || kept_ == 0; }

    // Puts the wallet's present content aside. mayLink: the wallet is about to be replaced by a
    // rename, so a hard link to it keeps it; else a clone (where the file system offers one)
    // or a copy of what `current` holds, when mayCopy.
    Kept keep(const std::string& walletPath, store::File& current, bool mayLink, bool mayCopy);
    // Puts aside what the held file holds, read through it alone, for a wallet whose path now
    // names another file; the version's path, none when it could not be kept.
    std::optional<std::string> keepHeld(const std::string& walletPath, store::File& held);

    // The wallet's earlier versions, newest first: this program's and the sync tool's.
    std::vector<EarlierVersion> list(const std::string& walletPath, store::FileSystem& files) const;
    std::string folderOf(const std::string& walletPath) const;

private:
    std::optional<std::string> newName(const std::string& walletFolder) const;
    Kept turnOff();
    std::optional<std::string> newTarget(const std::string& walletPath);
    static bool writeVersion(const std::string& target, const std::function<bool(int out)>& fill);
    void settle(const std::string& walletPath) const;
    void prune(const std::string& walletFolder) const;
    bool keepsNone(const std::string& walletPath) const;

    std::string folder_;
    std::uint32_t kept_;
    const store::Clock& clock_;
    std::function<void(const std::string&)> turnedOff_;
    bool off_ = false;
};

// What a version holds: its card count and whether it is whole.
void examineVersion(EarlierVersion& version, store::FileSystem& files);

enum class RestoreResult { Restored, Damaged, Failed };
// Puts the version at versionPath in the open wallet's place (the wallet's present content
// becomes an earlier version itself). A damaged version is refused and changes nothing.
RestoreResult restoreEarlierVersion(store::WalletFile& wallet, const std::string& versionPath, store::FileSystem& files);
// The same for a wallet that does not open as one, or is gone: what lies at walletPath (held
// meanwhile, so no other program has it) is kept on the shelf first, then the version is
// written in its place as a new private file.
RestoreResult restoreInPlaceOf(const std::string& walletPath, const std::string& versionPath, store::FileSystem& files,
                               BackupShelf& shelf);

}  // namespace stashfolio::platform
