#pragma once
// MergeCommands: File > Merge from wallet… and the offer, as a wallet opens, to merge the
// conflict copies a sync tool left beside it. They ask which wallet and for its password,
// leave the merge to the store, show what it did and offer to remove a merged conflict copy.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace stashfolio::store {
class Clock;
class FileSystem;
class WalletFile;
class WalletHost;
struct MergeSummary;
}

class QWidget;

namespace stashfolio::ui {
class Messages;
}  // namespace stashfolio::ui

namespace stashfolio::app {

class WalletViews;

struct MergeCommandServices {
    QWidget& owner;
    store::WalletFile& wallet;
    store::FileSystem& files;
    const store::Clock& clock;
    store::WalletHost& host;
    const ui::Messages& messages;
    WalletViews& views;
    // The wallet to merge from; none when cancelled.
    std::function<std::optional<QString>()> otherWalletPath;
    // Asks for a wallet's password and unlocks it; false when cancelled. Given the open
    // wallet or the other one.
    std::function<bool(store::WalletFile&)> unlock;
};

class MergeCommands {
public:
    static constexpr std::uint32_t kErrorTitle = 500;
    static constexpr std::uint32_t kNotAWallet = 512;
    static constexpr std::uint32_t kLockedOut = 510;
    static constexpr std::uint32_t kSecurityTitle = 511;
    static constexpr std::uint32_t kInUse = 25097;  // the path
    static constexpr std::uint32_t kChangeNotWritten = 25099;
    static constexpr std::uint32_t kConflictCopiesQuestion = 25241;  // count, names
    static constexpr std::uint32_t kConflictCopyQuestion = 25257;    // name
    static constexpr std::uint32_t kMergeTitle = 25242;
    static constexpr std::uint32_t kMerged = 25243;  // path, lines
    static constexpr std::uint32_t kAddedCategory = 25244;
    static constexpr std::uint32_t kAddedCard = 25245;
    static constexpr std::uint32_t kKeptTwice = 25246;
    static constexpr std::uint32_t kMoreLines = 25247;
    static constexpr std::uint32_t kNothingToMerge = 25248;
    static constexpr std::uint32_t kRemoveCopyQuestion = 25249;
    static constexpr std::uint32_t kRemoveFailed = 25250;
    static constexpr std::uint32_t kSameFile = 25251;
    static constexpr std::uint32_t kCannotOpen = 25252;
    static constexpr std::uint32_t kWalletDamaged = 25253;
    static constexpr std::uint32_t kReadFailed = 25254;
    static constexpr std::uint32_t kOtherPassword = 25256;  // path, path
    static constexpr std::uint32_t kProtectedCategory = 25258;
    static constexpr std::uint32_t kChooseOtherTitle = 25259;  // the file dialog's title
    // The summary lists this many changes, then how many more there are.
    static constexpr std::size_t kListedChanges = 12;

    explicit MergeCommands(MergeCommandServices services) : s_(std::move(services)) {}

    void mergeFromWallet();
    // After a wallet was opened: when conflict copies of it lie beside it, asks whether to
    // merge them, and merges each.
    void offerConflictCopies();
    // Merges the wallet at path into the open one and shows what it did; true when it was
    // merged.
    bool mergeFrom(const std::string& path);

private:
    bool openOther(store::WalletFile& other, const std::string& path);
    void showSummary(const std::string& path, const store::MergeSummary& summary);
    void offerRemoval(const std::string& path);

    MergeCommandServices s_;
};

}  // namespace stashfolio::app
