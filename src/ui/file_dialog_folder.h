#pragma once
// Where the program's file dialogs start: in the folder the user last chose a file in during
// this run, else in the home folder, never in whatever folder the program was started from.

#include <QString>

#include <optional>

#include "ui/modal_dialog.h"

class QFileDialog;

namespace stashfolio::ui {

class FileDialogFolder {
public:
    explicit FileDialogFolder(QString home);

    // The folder of the last file chosen while it still exists, else the home folder.
    QString start() const;
    // A file the user chose in a dialog; its folder is where the next dialog starts.
    void remember(const QString& chosenFile);

private:
    QString home_;
    QString last_;
};

// Runs a file dialog modally from the folder's start, through the open hook: the absolute path
// of the file chosen, which the folder then remembers, or none when it was cancelled.
std::optional<QString> execFileDialog(QFileDialog& dialog, FileDialogFolder& folder, const DialogOpenHook& onOpen);

}  // namespace stashfolio::ui
