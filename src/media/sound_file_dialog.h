#pragma once
// The file dialog in which the user picks a card's sound: existing wave files only.

#include "media/card_file_dialog.h"

namespace stashfolio::media {

class SoundFileDialog : public CardFileDialog {
public:
    static constexpr std::uint32_t kTitle = kSoundFileTexts.title;
    static constexpr std::uint32_t kFilterDescription = kSoundFileTexts.filterDescription;
    static constexpr std::uint32_t kFilterPattern = kSoundFileTexts.filterPattern;

    SoundFileDialog(const ui::ResourceLibrary& library, QWidget* owner)
        : CardFileDialog(library, owner, kSoundFileTexts) {}
};

}  // namespace stashfolio::media
