#include "media/card_file_dialog.h"

#include "ui/file_dialog_filter.h"
#include "ui/resource_library.h"

namespace stashfolio::media {

CardFileDialog::CardFileDialog(const ui::ResourceLibrary& library, QWidget* owner, CardFileTexts texts)
    : dialog_(std::make_unique<QFileDialog>(owner)) {
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setWindowTitle(library.captionText(texts.title));
    dialog_->setNameFilter(ui::fileDialogFilter(library, texts.filterDescription, texts.filterPattern));
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setFileMode(QFileDialog::ExistingFile);
}

std::optional<QString> CardFileDialog::exec(ui::FileDialogFolder& folder, const ui::DialogOpenHook& onOpen) {
    return ui::execFileDialog(*dialog_, folder, onOpen);
}

}  // namespace stashfolio::media
