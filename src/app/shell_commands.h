#pragma once
// The one router of the main window: every command of the menus, the toolbar, the shortcuts
// and the right-button menus arrives here. It drops what is not available, lets a focused
// text box take its editing commands and carries out the rest by the command table.

#include <functional>
#include <memory>

#include "app/command_focus.h"
#include "app/shell_state.h"

class QMenu;

namespace stashfolio::store {
class WalletFile;
}

namespace stashfolio::app {

class CommandActions;
class MainFrame;

struct ShellCommandServices {
    MainFrame& frame;
    store::WalletFile& wallet;
    CommandActions& actions;
    const PaneFacts& panes;
    // The card menu of the toolbar's drop-down button; may be null.
    QMenu* cardMenu = nullptr;
    // The idle update, run at once for a change of the notes.
    std::function<void()> idleUpdate;
    // The rebuild of the open wallet into "<title>_new.stw".
    std::function<void()> rebuild;
    // Told after every command that was carried out.
    std::function<void()> commandDone;
    // The notes editor's own handling of an editing or text-size command, and its text-size
    // level; when empty, the plain text commands and level 1 serve.
    std::function<bool(int command)> notesCommand;
    std::function<int()> notesTextLevel;
    // The views' own commands (the card pane's); false for a command they do not carry out.
    std::function<bool(int command)> viewCommand;
    // Renaming the selection of the focused view; by default the view's own editor opens.
    std::function<void()> rename;
    // Locking the wallet; by default the wallet is locked at once.
    std::function<void()> lockWallet;
    // Unlocking asks for the password; without this nothing unlocks.
    std::function<void()> unlockWallet;
    // Whether the desktop's device manager is installed; without this it is not.
    std::function<bool()> deviceManagerFound = {};
};

class ShellCommands {
public:
    explicit ShellCommands(ShellCommandServices services)
        : s_(std::move(services)), focus_(s_.frame), acceleratorsFirst_(s_.frame, s_.actions) {}

    void route(int command);
    bool isAvailable(int command) const;
    // The notes editor's text size level 0-4, for the check marks of its menu entries.
    int notesTextLevel() const { return s_.notesTextLevel ? s_.notesTextLevel() : notesTextLevel_; }

private:
    bool offerToFocusedEditor(int command);
    void carryOut(int command);
    void showCardMenu();
    void renameSelection();
    void toggleLock();
    void lockWallet();

    ShellCommandServices s_;
    CommandFocus focus_;
    AcceleratorsFirst acceleratorsFirst_;
    int notesTextLevel_ = 1;
};

}  // namespace stashfolio::app
