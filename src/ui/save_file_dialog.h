#pragma once
// The program's save-file dialog: Qt's own rather than the desktop's, so the program can see
// and close it. It asks before it replaces a file (Qt's own question), and a name in a folder
// that does not exist it refuses: it says so and stays open.

#include <QFileDialog>

#include <cstdint>

namespace stashfolio::ui {

class Messages;

class SaveFileDialog final : public QFileDialog {
public:
    static constexpr std::uint32_t kMissingFolderMessage = 25090;  // %s: the folder
    static constexpr std::uint32_t kMessageCaption = 500;

    // messages must outlive the dialog.
    SaveFileDialog(const Messages& messages, QWidget* owner);

    void accept() override;

private:
    const Messages& messages_;
};

// Tells the user over the dialog that the folder does not exist (message 25090).
void showMissingFolder(QWidget& dialog, const Messages& messages, const QString& folder);

// Whether the name the save dialog holds lies in a folder that does not exist; when it does, the
// user is told so over the dialog, which is to stay open.
bool refuseMissingFolder(QFileDialog& dialog, const Messages& messages);

}  // namespace stashfolio::ui
