#include "sync/wallet_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

#include "ui/file_dialog_filter.h"
#include "ui/resource_library.h"
#include "ui/save_file_dialog.h"

namespace stashfolio::sync {
namespace {

// What both dialogs share: Qt's own dialog, wallet files only, ".stw" added to a bare name.
void setUpForWallets(QFileDialog& dialog, const app::ResourceLibrary& library, int titleId) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(library.captionText(titleId));
    dialog.setNameFilter(app::fileDialogFilter(library, WalletFileDialog::kFilterDescription,
                                               WalletFileDialog::kFilterPattern));
    dialog.setDefaultSuffix(library.windowText(WalletFileDialog::kDefaultSuffix));
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(QDir::homePath());
}

}  // namespace

std::unique_ptr<WalletFileDialog> WalletFileDialog::forOpening(const app::ResourceLibrary& library,
                                                               QWidget* owner) {
    auto dialog = std::make_unique<QFileDialog>(owner);
    setUpForWallets(*dialog, library, kOpenTitle);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return std::unique_ptr<WalletFileDialog>(new WalletFileDialog(std::move(dialog)));
}

std::unique_ptr<WalletFileDialog> WalletFileDialog::forSaving(const app::ResourceLibrary& library,
                                                              const app::Messages& messages,
                                                              QWidget* owner,
                                                              SaveWalletPurpose purpose) {
    auto dialog = std::make_unique<app::SaveFileDialog>(messages, owner);
    setUpForWallets(*dialog, library,
                    purpose == SaveWalletPurpose::Copy ? kCopyTitle : kNewWalletTitle);
    return std::unique_ptr<WalletFileDialog>(new WalletFileDialog(std::move(dialog)));
}

WalletFileDialog::WalletFileDialog(std::unique_ptr<QFileDialog> dialog)
    : dialog_(std::move(dialog)) {}

WalletFileDialog::~WalletFileDialog() = default;

std::optional<QString> WalletFileDialog::chosenPath() const {
    if (dialog_->result() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog_->selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return QFileInfo(files.front()).absoluteFilePath();
}

std::optional<QString> WalletFileDialog::exec(app::FileDialogFolder& folder, const app::DialogOpenHook& onOpen) {
    return app::execFileDialog(*dialog_, folder, onOpen);
}

}  // namespace stashfolio::sync
