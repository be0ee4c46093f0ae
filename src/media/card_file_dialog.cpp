/*
 * Sets up a QFileDialog in the constructor and leaves running it, with the starting folder and the
 * open hook, to app::execFileDialog.
 */
#include "media/card_file_dialog.h"

#include "ui/file_dialog_filter.h"
#include "ui/resource_library.h"

namespace stashfolio::media {

CardFileDialog::CardFileDialog(const app::ResourceLibrary& library, QWidget* owner, CardFileTexts texts)
    : dialog_(std::make_unique<QFileDialog>(owner)) {
    // Qt asks for this option to be set before the dialog's other properties, so it stays first.
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setWindowTitle(library.captionText(texts.title));
    dialog_->setNameFilter(app::fileDialogFilter(library, texts.filterDescription, texts.filterPattern));
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setFileMode(QFileDialog::ExistingFile);
}

std::optional<QString> CardFileDialog::exec(app::FileDialogFolder& folder, const app::DialogOpenHook& onOpen) {
    return app::execFileDialog(*dialog_, folder, onOpen);
}

}  // namespace stashfolio::media
