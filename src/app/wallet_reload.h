#pragma once
// WalletReload: what the program does when the open wallet's file was replaced, changed or
// removed by another program (a sync tool renames its copy over it). While nothing is being
// edited the wallet is opened again at once, the selection kept where it still exists. A change
// that the store refused, or a card being edited when the file changed, is never dropped: the
// user chooses Reload (the file now on disk is opened and the change made there) or Save a
// copy (the wallet as the program holds it is written to a new file, which is opened, and the
// change made there). A wallet whose file is gone is kept as it is held until the user saves a
// copy or closes it.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "store/file_system.h"
#include "views/open_card.h"

namespace stashfolio::store {
class WalletFile;
}

namespace stashfolio::ui {
class Messages;
}  // namespace stashfolio::ui

namespace stashfolio::app {

class WalletViews;

struct WalletReloadServices {
    QWidget& owner;
    store::WalletFile& wallet;
    store::FileSystem& files;
    const ui::Messages& messages;
    WalletViews& views;
    // The save dialog for a copy; none when cancelled.
    std::function<std::optional<QString>()> copyPath;
    // Asks for the password of the wallet just opened; true when it was given.
    std::function<bool()> askPassword;
    // The wallet was opened again: the window shows it (the views are filled).
    std::function<void()> opened;
    // A text for the status bar's first part.
    std::function<void(const QString&)> status;
    // Carries a command out again, as the router does.
    std::function<void(int command)> route;
    // Runs before the file on disk is opened in place of the one held, while that one is
    // still open.
    std::function<void()> beforeReload;
    // Runs once the file on disk was opened in place of the one held, the window showing it.
    std::function<void()> reloaded;
};

class WalletReload : public QObject {
public:
    static constexpr std::uint32_t kReplacedQuestion = 25200;  // the path
    static constexpr std::uint32_t kTitle = 25201;
    static constexpr std::uint32_t kReloadButton = 25202;
    static constexpr std::uint32_t kSaveCopyButton = 25203;
    static constexpr std::uint32_t kCardChangedThere = 25204;  // the card's name
    static constexpr std::uint32_t kCardGoneThere = 25205;     // the card's name
    static constexpr std::uint32_t kReloadedStatus = 25206;    // the file name
    static constexpr std::uint32_t kGone = 25207;              // the path
    static constexpr std::uint32_t kGoneStatus = 25208;
    static constexpr std::uint32_t kCannotReload = 25209;  // the path
    static constexpr std::uint32_t kCopySavedStatus = 25210;  // the path

    explicit WalletReload(WalletReloadServices services) : s_(std::move(services)) {}

    // The watch saw something happen to the file or its folder, or its periodic check came.
    void fileMayHaveChanged();
    // The wallet refused a write, whichever part of the program made it: the question comes
    // once that operation has returned.
    void writeRefused() { askLater(); }
    // Asks now, for a command that makes its change again itself once this returns true (the
    // window then holds a file it can write).
    bool settleNow();
    // The card pane's store was refused.
    void storeRefused(const views::OpenCard& card);
    // A command was carried out; a change it could not write for a replaced file is made again
    // once the user has chosen.
    void commandDone(int command);

private:
    bool refusedAsReplaced();
    void askLater();
    void askAndResolve();
    bool resolve();
    void reloadQuietly();
    bool opensAsWallet(const std::string& path);
    bool reopen(const std::string& path);
    bool reload();
    bool saveCopy();
    void applyPending();
    void applyCard(views::OpenCard card);
    void sayGone();

    WalletReloadServices s_;
    std::optional<views::OpenCard> pendingCard_;
    std::optional<int> pendingCommand_;
    bool asked_ = false;   // a question is posted or open
    bool goneSaid_ = false;
    // The file last found at the path that does not open as a wallet, already said.
    std::optional<store::FileIdentity> unopenable_;
};

}  // namespace stashfolio::app
