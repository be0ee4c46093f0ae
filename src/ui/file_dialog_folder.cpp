#include "ui/file_dialog_folder.h"

#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace stashfolio::ui {

FileDialogFolder::FileDialogFolder(QString home) : home_(std::move(home)) {}

QString FileDialogFolder::start() const {
    // Checked at each call, since the folder may have been deleted or unmounted after remember()
    // stored it.
    return !last_.isEmpty() && QFileInfo(last_).isDir() ? last_ : home_;
}

void FileDialogFolder::remember(const QString& chosenFile) {
    last_ = QFileInfo(chosenFile).absolutePath();
}

std::optional<QString> execFileDialog(QFileDialog& dialog, FileDialogFolder& folder, const DialogOpenHook& onOpen) {
    dialog.setDirectory(folder.start());
    if (execModal(dialog, onOpen) != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    const QString chosen = QFileInfo(files.front()).absoluteFilePath();
    folder.remember(chosen);
    return chosen;
}

}  // namespace stashfolio::ui
