#pragma once
// The two file dialogs for wallets: open an existing wallet, and save one under a new name
// (a new wallet, or a copy of the open one). Made, they show the home folder; run, they start
// where the last file dialog of the program left off. Both are Qt's own file dialogs rather than the
// desktop's, so the program can see and close them, and both carry the device panel below.
// Both show only wallet files and add the ".stw" extension to a name typed without one; a
// pattern left in the file name box is not taken for a file. The save dialog asks before it
// replaces a file and refuses a folder that does not exist.

#include <QFileDialog>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "sync/device_panel.h"
#include "ui/file_dialog_folder.h"
#include "ui/modal_dialog.h"

namespace stashfolio::ui {
class Messages;
class ResourceLibrary;
}

namespace stashfolio::sync {

enum class SaveWalletPurpose { NewWallet, Copy };

class WalletFileDialog {
public:
    static constexpr int kFilterDescription = 25008;
    static constexpr int kFilterPattern = 106;
    static constexpr int kDefaultSuffix = 107;
    static constexpr int kOpenTitle = 25005;
    static constexpr int kNewWalletTitle = 25006;
    static constexpr int kCopyTitle = 25007;

    // The dialogs with their device panels, made but not shown, so they can be looked at and
    // driven before or instead of exec(). library and messages must outlive them.
    static std::unique_ptr<WalletFileDialog> forOpening(const ui::ResourceLibrary& library,
                                                        const ui::Messages& messages, QWidget* owner,
                                                        const DevicePanelSources& devices);
    static std::unique_ptr<WalletFileDialog> forSaving(const ui::ResourceLibrary& library,
                                                       const ui::Messages& messages, QWidget* owner,
                                                       SaveWalletPurpose purpose, const DevicePanelSources& devices);
    ~WalletFileDialog();
    WalletFileDialog(const WalletFileDialog&) = delete;
    WalletFileDialog& operator=(const WalletFileDialog&) = delete;

    QFileDialog& dialog() const { return *dialog_; }
    // Null when the resource library has no device panel.
    DevicePanel* panel() const { return panel_.get(); }
    // The path the dialog was accepted with; none while it has not been, or when it was
    // cancelled.
    std::optional<QString> chosenPath() const;
    // Runs the dialog modally from the folder's start: the absolute path chosen, which the
    // folder remembers, or none when it was cancelled. The program gives no open hook: a wallet
    // file dialog stays open when the wallet locks.
    std::optional<QString> exec(ui::FileDialogFolder& folder, const ui::DialogOpenHook& onOpen = {});

private:
    WalletFileDialog(std::unique_ptr<QFileDialog> dialog, const ui::ResourceLibrary& library,
                     const ui::Messages& messages, const DevicePanelSources& devices);

    std::unique_ptr<QFileDialog> dialog_;
    // Destroyed before the dialog, so that nothing of the dialog calls into a panel that is gone.
    std::unique_ptr<DevicePanel> panel_;
};

}  // namespace stashfolio::sync
