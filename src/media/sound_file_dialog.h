#pragma once
// The file dialog in which the user picks a card's sound: Qt's own open dialog (so the
// inactivity lock can close it), existing wave files only, starting where the last file dialog
// of the program left off.

#include <QFileDialog>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/file_dialog_folder.h"
#include "ui/modal_dialog.h"

namespace stashfolio::app {
class ResourceLibrary;
}

namespace stashfolio::media {

class SoundFileDialog {
public:
    static constexpr std::uint32_t kTitle = 24003;
    static constexpr std::uint32_t kFilterDescription = 25011;
    static constexpr std::uint32_t kFilterPattern = 25012;

    // Made but not shown, to be looked at and driven before or instead of exec().
    SoundFileDialog(const app::ResourceLibrary& library, QWidget* owner);

    QFileDialog& dialog() { return *dialog_; }
    // The absolute path of the file chosen, or none when the dialog was cancelled or the lock
    // closed it. The hook registers the dialog with the lock as it opens.
    std::optional<QString> exec(app::FileDialogFolder& folder, const app::DialogOpenHook& onOpen);

private:
    std::unique_ptr<QFileDialog> dialog_;
};

}  // namespace stashfolio::media
