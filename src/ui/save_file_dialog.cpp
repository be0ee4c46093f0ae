#include "ui/save_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <string>
#include <vector>

#include "ui/message_layer.h"

namespace stashfolio::ui {

SaveFileDialog::SaveFileDialog(const Messages& messages, QWidget* owner) : QFileDialog(owner), messages_(messages) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

void SaveFileDialog::accept() {
    if (!refuseMissingFolder(*this, messages_)) QFileDialog::accept();
}

void showMissingFolder(QWidget& dialog, const Messages& messages, const QString& folder) {
    const std::vector<store::MessageArg> args{QDir::toNativeSeparators(folder).toStdString()};
    messages.show(&dialog, SaveFileDialog::kMissingFolderMessage, SaveFileDialog::kMessageCaption,
                  {MessageButtons::Ok, MessageIcon::Warning}, args);
}

// Qt's dialog would take a name in a folder that does not exist.
bool refuseMissingFolder(QFileDialog& dialog, const Messages& messages) {
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    const QFileInfo file(files.front());
    if (file.isDir() || file.absoluteDir().exists()) return false;
    showMissingFolder(dialog, messages, file.absolutePath());
    return true;
}

}  // namespace stashfolio::ui
