/*
 * Builds the dialogs in which the user picks a wallet file to open or a place to save one, and
 * reports the chosen path. The two factory functions share one setup and then set the accept and
 * file modes; saving uses a subclass that checks the folder before the dialog may close. The
 * dialog is run through exec, and chosenPath gives a path only once it has been accepted.
 */
#include "sync/wallet_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

#include "ui/file_dialog_filter.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"

namespace stashfolio::sync {
namespace {

// Qt's save dialog would take a name in a folder that does not exist; this one says so and
// stays open. The question before replacing a file is Qt's own.
class SaveWalletFileDialog final : public QFileDialog {
public:
    // The messages object is kept by reference and must outlive the dialog.
    SaveWalletFileDialog(const app::Messages& messages, QWidget* owner)
        : QFileDialog(owner), messages_(messages) {}

    // Returning without calling the base class keeps the dialog open with the typed name. For
    // "/home/a/missing/x.stw" the folder "/home/a/missing" is checked and named in the message. An
    // existing directory is passed on, since Qt handles that by itself, and so is an empty
    // selection.
    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo file(files.front());
            if (!file.isDir() && !file.absoluteDir().exists()) {
                refuseFolder(file.absolutePath());
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    void refuseFolder(const QString& folder) {
        const std::vector<store::MessageArg> args{QDir::toNativeSeparators(folder).toStdString()};
        // The dialog itself is the parent, so the message appears over it and not behind it.
        messages_.show(this, WalletFileDialog::kMissingFolderMessage,
                       WalletFileDialog::kMessageCaption,
                       {app::MessageButtons::Ok, app::MessageIcon::Warning}, args);
    }

    const app::Messages& messages_;
};

// What both dialogs share: Qt's own dialog, wallet files only, ".stw" added to a bare name.
void setUpForWallets(QFileDialog& dialog, const app::ResourceLibrary& library, int titleId) {
    // This comes before the other settings because it decides which kind of dialog they apply to.
    // With Qt's own widgets, accept() runs while the window is still open, so a refused name can
    // be corrected there.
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
    // Qt accepts only a file that exists in this mode, so opening needs no folder check of its
    // own.
    dialog->setFileMode(QFileDialog::ExistingFile);
    return std::unique_ptr<WalletFileDialog>(new WalletFileDialog(std::move(dialog)));
}

// The purpose changes nothing but the title; any value other than Copy gets the one for a new
// wallet.
std::unique_ptr<WalletFileDialog> WalletFileDialog::forSaving(const app::ResourceLibrary& library,
                                                              const app::Messages& messages,
                                                              QWidget* owner,
                                                              SaveWalletPurpose purpose) {
    auto dialog = std::make_unique<SaveWalletFileDialog>(messages, owner);
    setUpForWallets(*dialog, library,
                    purpose == SaveWalletPurpose::Copy ? kCopyTitle : kNewWalletTitle);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name that does not exist yet must be allowed here, which is why the missing folder has to
    // be caught in accept().
    dialog->setFileMode(QFileDialog::AnyFile);
    return std::unique_ptr<WalletFileDialog>(new WalletFileDialog(std::move(dialog)));
}

// Takes over the dialog, which also has the owner widget as its Qt parent. This object must
// therefore be destroyed before that widget, or the parent would delete the dialog first.
WalletFileDialog::WalletFileDialog(std::unique_ptr<QFileDialog> dialog)
    : dialog_(std::move(dialog)) {}

WalletFileDialog::~WalletFileDialog() = default;

std::optional<QString> WalletFileDialog::chosenPath() const {
    // A dialog that was cancelled or has not been run also reports selected files at times, so the
    // result is tested before they are read.
    if (dialog_->result() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog_->selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return QFileInfo(files.front()).absoluteFilePath();
}

std::optional<QString> WalletFileDialog::exec(app::FileDialogFolder& folder, const app::DialogOpenHook& onOpen) {
    return app::execFileDialog(*dialog_, folder, onOpen);
}

}  // namespace stashfolio::sync
