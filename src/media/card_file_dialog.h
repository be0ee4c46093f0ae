#pragma once
// The file dialogs in which the user picks a card's picture or sound: Qt's own open dialog (so
// the inactivity lock can close it), existing files only, starting where the last file dialog
// of the program left off; the title and the filter are texts of the resource library.

#include <QFileDialog>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/file_dialog_folder.h"
#include "ui/modal_dialog.h"

namespace stashfolio::ui {
class ResourceLibrary;
}

namespace stashfolio::media {

struct CardFileTexts {
    std::uint32_t title = 0;
    std::uint32_t filterDescription = 0;
    std::uint32_t filterPattern = 0;
};

inline constexpr CardFileTexts kPictureFileTexts{24002, 25009, 25010};
inline constexpr CardFileTexts kSoundFileTexts{24003, 25011, 25012};

class CardFileDialog {
public:
    // Made but not shown, to be looked at and driven before or instead of exec().
    CardFileDialog(const ui::ResourceLibrary& library, QWidget* owner, CardFileTexts texts);

    QFileDialog& dialog() { return *dialog_; }
    // The absolute path of the file chosen, or none when the dialog was cancelled or the lock
    // closed it. The hook registers the dialog with the lock as it opens.
    std::optional<QString> exec(ui::FileDialogFolder& folder, const ui::DialogOpenHook& onOpen);

private:
    std::unique_ptr<QFileDialog> dialog_;
};

}  // namespace stashfolio::media
