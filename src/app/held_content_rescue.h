#pragma once
// HeldContentRescue: when another program replaced the open wallet's file (a sync tool renames
// its copy over it), what the window held is kept before the new file is read: copied through
// the file still open, since the path names the new file, as an earlier version of the wallet.
// Once the new file is open, a merge worked out without writing tells whether the kept version
// holds cards or categories the new file lacks, which a sync tool can drop; if so the user is
// offered to merge them back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace stashfolio::platform {
class BackupShelf;
}

namespace stashfolio::store {
class FileSystem;
class WalletFile;
}

namespace stashfolio::ui {
class Messages;
}  // namespace stashfolio::ui

namespace stashfolio::app {

struct HeldContentRescueServices {
    QWidget& owner;
    store::WalletFile& wallet;
    store::FileSystem& files;
    platform::BackupShelf& shelf;
    const ui::Messages& messages;
    // Merges the wallet at the path into the open one, as File > Merge from wallet… does.
    std::function<bool(const std::string& path)> merge;
};

class HeldContentRescue {
public:
    static constexpr std::uint32_t kCardsMissing = 25440;       // count
    static constexpr std::uint32_t kCategoriesMissing = 25441;  // count
    static constexpr std::uint32_t kTitle = 25442;

    explicit HeldContentRescue(HeldContentRescueServices services) : s_(std::move(services)) {}

    // While the held file is still open, before the one now at its path is read.
    void beforeReload();
    // The new file is open in the window.
    void reloaded();

private:
    struct Missing {
        std::uint32_t cards = 0;
        std::uint32_t categories = 0;
    };

    bool pathNamesAnotherFile();
    std::optional<Missing> missingFromWallet(const std::string& versionPath);
    std::optional<Missing> absentFromWallet(store::WalletFile& version);

    HeldContentRescueServices s_;
    std::optional<std::string> kept_;
};

}  // namespace stashfolio::app
