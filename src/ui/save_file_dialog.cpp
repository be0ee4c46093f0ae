#include "ui/save_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <string>
#include <vector>

#include "ui/message_layer.h"

namespace stashfolio::app {

SaveFileDialog::SaveFileDialog(const Messages& messages, QWidget* owner) : QFileDialog(owner), messages_(messages) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

// Qt's dialog would take a name in a folder that does not exist.
void SaveFileDialog::accept() {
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

void SaveFileDialog::refuseFolder(const QString& folder) {
    const std::vector<store::MessageArg> args{QDir::toNativeSeparators(folder).toStdString()};
    messages_.show(this, kMissingFolderMessage, kMessageCaption, {MessageButtons::Ok, MessageIcon::Warning}, args);
}

}  // namespace stashfolio::app
