#pragma once
// The parts of Qt's own file dialog that the wallet file dialogs and their device panel work
// with, found by the object names Qt gives them. Null in a dialog that lacks them.

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QString>

namespace stashfolio::sync {

inline QLineEdit* fileNameBox(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The model under the file list: its root is the folder on show, its name filters the files.
inline QFileSystemModel* folderModel(const QFileDialog& dialog) {
    return dialog.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
}

}  // namespace stashfolio::sync
