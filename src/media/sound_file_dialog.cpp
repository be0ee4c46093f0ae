/*
 * Sets up a Qt dialog for opening one existing file, with its title and name filter read from the
 * resource library, and runs it through the shared execFileDialog.
 */
#include "media/sound_file_dialog.h"

#include "ui/file_dialog_filter.h"
#include "ui/resource_library.h"

namespace stashfolio::media {

SoundFileDialog::SoundFileDialog(const app::ResourceLibrary& library, QWidget* owner)
    : dialog_(std::make_unique<QFileDialog>(owner)) {
    // Keeps Qt's own dialog widget where Qt would otherwise put up the platform's.
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setWindowTitle(library.captionText(kTitle));
    dialog_->setNameFilter(app::fileDialogFilter(library, kFilterDescription, kFilterPattern));
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setFileMode(QFileDialog::ExistingFile);
}

std::optional<QString> SoundFileDialog::exec(app::FileDialogFolder& folder, const app::DialogOpenHook& onOpen) {
    return app::execFileDialog(*dialog_, folder, onOpen);
}

}  // namespace stashfolio::media
