#pragma once
// What the desktop program does with what it keeps outside a wallet: File > Restore an
// earlier version… lists the wallet's earlier versions and puts the chosen one in its place,
// and opening a wallet offers back the cards this computer wrote that a sync tool overwrote.

#include <QDialog>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/backup_shelf.h"
#include "platform/file_keeper.h"
#include "ui/modal_dialog.h"

class QPushButton;
class QTreeWidget;

namespace stashfolio::store {
class FileSystem;
class WalletFile;
}

namespace stashfolio::ui {
class Messages;
class ResourceLibrary;
}  // namespace stashfolio::ui

namespace stashfolio::app {

// The list of earlier versions, newest first: date, size, card count and who kept each. A
// damaged version is shown as such and cannot be chosen.
class EarlierVersionsDialog final : public QDialog {
public:
    static constexpr std::uint32_t kTitle = 25283;
    static constexpr std::uint32_t kDateColumn = 25284;
    static constexpr std::uint32_t kSizeColumn = 25285;
    static constexpr std::uint32_t kCardsColumn = 25286;
    static constexpr std::uint32_t kSourceColumn = 25287;
    static constexpr std::uint32_t kOurs = 25288;
    static constexpr std::uint32_t kSyncTool = 25289;
    static constexpr std::uint32_t kDamaged = 25290;
    static constexpr std::uint32_t kRestoreButton = 25291;
    static constexpr std::uint32_t kCancelButton = 25292;
    static constexpr std::uint32_t kExplanation = 25299;
    static constexpr std::uint32_t kBytes = 25300;

    EarlierVersionsDialog(const ui::ResourceLibrary& library, const std::vector<platform::EarlierVersion>& versions,
                          QWidget* owner);

    // The row chosen, once the dialog was accepted.
    std::optional<std::size_t> chosen() const;
    QTreeWidget* list() const { return list_; }

private:
    void selectionChanged();

    const std::vector<platform::EarlierVersion>& versions_;
    QTreeWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
};

struct EarlierVersionsServices {
    QWidget& owner;
    store::WalletFile& wallet;
    store::FileSystem& files;
    platform::FileKeeper& keeper;
    const ui::Messages& messages;
    const ui::ResourceLibrary& library;
    ui::DialogOpenHook dialogOpened;
    // Before the wallet's content is replaced: the card being edited is stored.
    std::function<void()> beforeChange;
    // After it was replaced: the window shows the wallet afresh.
    std::function<void()> contentChanged;
};

class EarlierVersions {
public:
    static constexpr std::uint32_t kProgramTitle = 501;
    static constexpr std::uint32_t kErrorTitle = 500;
    static constexpr std::uint32_t kBackupsOff = 25280;     // folder
    static constexpr std::uint32_t kJournalOff = 25281;     // folder
    static constexpr std::uint32_t kMissingCards = 25282;   // count
    static constexpr std::uint32_t kOneMissingCard = 25408;
    static constexpr std::uint32_t kNoVersions = 25293;
    static constexpr std::uint32_t kVersionDamaged = 25294;
    static constexpr std::uint32_t kRestoreFailed = 25295;
    static constexpr std::uint32_t kRestored = 25296;
    static constexpr std::uint32_t kPutBackFailed = 25297;

    explicit EarlierVersions(EarlierVersionsServices services) : s_(std::move(services)) {}

    // The commands this carries out; false for any other.
    bool carryOut(int command);
    void restoreEarlierVersion();
    // Asks whether to put back the cards of the journal that the open wallet lacks.
    void offerMissingCards();
    // Tells the user once that the keeper turned a part off.
    void tell(platform::FileKeeper::Notice notice, const std::string& folder) const;

private:
    std::string walletPath() const;

    EarlierVersionsServices s_;
};

}  // namespace stashfolio::app
