#pragma once
// The file dialog in which the user picks a card's picture, of the types that can be shown.

#include "media/card_file_dialog.h"

namespace stashfolio::media {

class PictureFileDialog : public CardFileDialog {
public:
    PictureFileDialog(const ui::ResourceLibrary& library, QWidget* owner)
        : CardFileDialog(library, owner, kPictureFileTexts) {}
};

}  // namespace stashfolio::media
