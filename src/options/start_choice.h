#pragma once
// The start choice (dialog 572): shown when the program starts with no wallet to open. The
// user creates a new wallet, opens an existing one, or leaves the program.

#include <QWidget>

#include <memory>

#include "ui/modal_dialog.h"

namespace stashfolio::ui {
class ResourceLibrary;
}

namespace stashfolio::options {

enum class StartChoice { Leave = 0, CreateWallet = 1, OpenWallet = 2 };

class StartChoiceDialog {
public:
    static constexpr int kDialogId = 572;
    static constexpr int kCreateButton = 1004;
    static constexpr int kOpenButton = 1005;
    // The lines under the two buttons that say what each does.
    static constexpr int kCreateDescription = 57203;
    static constexpr int kOpenDescription = 57205;

    // The dialog, not yet shown; null when the layout is missing or lacks a button.
    static std::unique_ptr<StartChoiceDialog> create(const ui::ResourceLibrary& library,
                                                     QWidget* owner);
    ~StartChoiceDialog();
    StartChoiceDialog(const StartChoiceDialog&) = delete;
    StartChoiceDialog& operator=(const StartChoiceDialog&) = delete;

    QDialog& dialog() const { return *dialog_; }
    // Runs the dialog: the button pressed; OK, Cancel, Escape and closing the window leave.
    // No wallet is open while it runs, so start-up passes no hook.
    StartChoice exec(const ui::DialogOpenHook& onOpen = {});

private:
    explicit StartChoiceDialog(std::unique_ptr<QDialog> dialog);

    std::unique_ptr<QDialog> dialog_;
};

}  // namespace stashfolio::options
