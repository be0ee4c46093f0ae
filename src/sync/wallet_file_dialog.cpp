#include "sync/wallet_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

#include "sync/file_dialog_parts.h"
#include "sync/name_pattern.h"
#include "ui/file_dialog_filter.h"
#include "ui/resource_library.h"
#include "ui/save_file_dialog.h"

namespace stashfolio::sync {
namespace {

// Qt's own dialog takes whatever the file name box holds for a name, also a pattern such as
// the one the device panel leaves there; a pattern names no file, so the dialog stays open on
// it and shows the files that match. Enter in the box does the same even while Qt keeps the
// open button off for a name that is no existing file.
class WalletQtFileDialog : public QFileDialog {
public:
    explicit WalletQtFileDialog(QWidget* owner) : QFileDialog(owner) {
        if (QLineEdit* box = fileNameBox(*this)) {
            connect(box, &QLineEdit::returnPressed, this, &WalletQtFileDialog::applyPattern);
        }
    }

    void accept() final {
        if (!applyPattern()) acceptName();
    }

protected:
    // Accepts what the file name box names.
    virtual void acceptName() { QFileDialog::accept(); }

private:
    // Whether the box held a pattern, now applied.
    bool applyPattern() {
        const QLineEdit* box = fileNameBox(*this);
        if (box == nullptr || !isNamePattern(box->text())) return false;
        showMatchingFiles(*this, box->text());
        return true;
    }
};

// The save dialog: a name in a folder that does not exist is refused and the dialog stays open.
// The question before replacing a file is Qt's own.
class SaveWalletFileDialog final : public WalletQtFileDialog {
public:
    SaveWalletFileDialog(const ui::Messages& messages, QWidget* owner)
        : WalletQtFileDialog(owner), messages_(messages) {}

    void acceptName() override {
        if (!ui::refuseMissingFolder(*this, messages_)) WalletQtFileDialog::acceptName();
    }

private:
    const ui::Messages& messages_;
};

// What both dialogs share: Qt's own dialog, wallet files only, ".stw" added to a bare name.
void setUpForWallets(QFileDialog& dialog, const ui::ResourceLibrary& library, int titleId) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(library.captionText(titleId));
    dialog.setNameFilter(ui::fileDialogFilter(library, WalletFileDialog::kFilterDescription,
                                               WalletFileDialog::kFilterPattern));
    dialog.setDefaultSuffix(library.windowText(WalletFileDialog::kDefaultSuffix));
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(QDir::homePath());
}

}  // namespace

std::unique_ptr<WalletFileDialog> WalletFileDialog::forOpening(const ui::ResourceLibrary& library,
                                                               const ui::Messages& messages, QWidget* owner,
                                                               const DevicePanelSources& devices) {
    auto dialog = std::make_unique<WalletQtFileDialog>(owner);
    setUpForWallets(*dialog, library, kOpenTitle);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return std::unique_ptr<WalletFileDialog>(new WalletFileDialog(std::move(dialog), library, messages, devices));
}

std::unique_ptr<WalletFileDialog> WalletFileDialog::forSaving(const ui::ResourceLibrary& library,
                                                              const ui::Messages& messages, QWidget* owner,
                                                              SaveWalletPurpose purpose,
                                                              const DevicePanelSources& devices) {
    auto dialog = std::make_unique<SaveWalletFileDialog>(messages, owner);
    setUpForWallets(*dialog, library,
                    purpose == SaveWalletPurpose::Copy ? kCopyTitle : kNewWalletTitle);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    return std::unique_ptr<WalletFileDialog>(new WalletFileDialog(std::move(dialog), library, messages, devices));
}

WalletFileDialog::WalletFileDialog(std::unique_ptr<QFileDialog> dialog, const ui::ResourceLibrary& library,
                                   const ui::Messages& messages, const DevicePanelSources& devices)
    : dialog_(std::move(dialog)), panel_(DevicePanel::attach(*dialog_, library, messages, devices)) {}

WalletFileDialog::~WalletFileDialog() = default;

std::optional<QString> WalletFileDialog::chosenPath() const {
    // A dialog that was cancelled or has not been run also reports selected files at times, so the
    // result is tested before they are read.
    if (dialog_->result() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog_->selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return QFileInfo(files.front()).absoluteFilePath();
}

std::optional<QString> WalletFileDialog::exec(ui::FileDialogFolder& folder, const ui::DialogOpenHook& onOpen) {
    return ui::execFileDialog(*dialog_, folder, onOpen);
}

}  // namespace stashfolio::sync
