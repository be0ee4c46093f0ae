#include "app/shell_commands.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>

#include "ui/commands/command_ids.h"
#include "ui/commands/command_tables.h"
#include "app/layout_rules.h"
#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "ui/text_commands.h"
#include "store/wallet_file.h"

namespace stashfolio::app {

namespace c = ui::commands;

bool ShellCommands::isAvailable(int command) const {
    commands::AvailabilityInputs in = gatherAvailability(s_.frame, s_.wallet, s_.panes, focus_.widget());
    // Looked for only when that command is tested: finding it reads the desktop's files.
    if (command == c::kDeviceManager) in.deviceManagerFound = s_.deviceManagerFound && s_.deviceManagerFound();
    return commands::isAvailable(command, in);
}

void ShellCommands::route(int command) {
    // The rebuild has no menu state of its own: it only needs an open wallet.
    if (command == c::kRebuild) {
        if (s_.wallet.isOpen() && s_.rebuild) s_.rebuild();
        return;
    }
    if (!isAvailable(command)) return;
    // The editor is asked first so that an editing command acts on the text being typed and not on
    // the selection in a view. A false answer passes the command on to carryOut.
    if (!offerToFocusedEditor(command)) carryOut(command);
    // A command may change what the next ones can do.
    if (s_.commandDone) s_.commandDone();
}

bool ShellCommands::offerToFocusedEditor(int command) {
    QWidget* focus = focus_.widget();
    if (isLabelEditor(s_.frame, focus)) {
        return ui::applyLineEditCommand(*qobject_cast<QLineEdit*>(focus), command, false);
    }
    if (isFieldEditor(s_.frame, focus) && focus->isVisible()) {
        return ui::applyLineEditCommand(*qobject_cast<QLineEdit*>(focus), command, true);
    }
    if (focusKindOf(s_.frame, focus) == commands::FocusKind::Notes) {
        return s_.notesCommand ? s_.notesCommand(command) : ui::applyNotesCommand(*s_.frame.notes(), command);
    }
    return false;
}

void ShellCommands::carryOut(int command) {
    // Asked before the switch, so the views can take over a command that is also handled below.
    if (s_.viewCommand && s_.viewCommand(command)) return;
    switch (command) {
        case c::kNotesEditorChanged:
            if (s_.idleUpdate) s_.idleUpdate();
            break;
        case c::kCardMenu: showCardMenu(); break;
        case c::kLockToggle: toggleLock(); break;
        case c::kLock: lockWallet(); break;
        case c::kUnlock:
            if (s_.wallet.isLocked() && s_.unlockWallet) s_.unlockWallet();
            break;
        case c::kExit: s_.frame.close(); break;
        case c::kRename:
            if (s_.rename) {
                s_.rename();
            } else {
                renameSelection();
            }
            break;
        case c::kToggleHidden: {
            QAction* button = s_.actions.action(c::kShowHiddenButton);
            // setChecked emits toggled but not triggered, so slots connected to triggered do not
            // run.
            button->setChecked(!button->isChecked());
            break;
        }
        default:
            if (const auto level = c::notesTextSizeLevel(command)) {
                // The level is noted here only when there is no handler or the handler declines
                // the command.
                if (!s_.notesCommand || !s_.notesCommand(command)) notesTextLevel_ = *level;
            }
            // Every other command belongs to a part of the program that carries it out itself
            // once it is there; until then it does nothing, as unknown commands do.
            break;
    }
}

// The card menu drops from the toolbar's card button, right-aligned, 2 pixels below it.
void ShellCommands::showCardMenu() {
    QToolButton* button = s_.frame.toolButton(c::kCardMenu);
    if (!s_.cardMenu || !button) return;
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    // The menu is not shown yet, so its size hint supplies the width that right alignment needs.
    const QSize menuSize = s_.cardMenu->sizeHint();
    const Point at = cardMenuTopLeft({corner.x(), corner.y(), button->width(), button->height()},
                                     menuSize.width());
    applyMenuState(*s_.cardMenu, [this](int id) { return isAvailable(id); }, notesTextLevel_);
    s_.cardMenu->popup(QPoint(at.x, at.y));
}

void ShellCommands::renameSelection() {
    switch (focusKindOf(s_.frame, focus_.widget())) {
        case commands::FocusKind::Tree:
            if (s_.frame.tree()->currentIndex().isValid()) s_.frame.tree()->edit(s_.frame.tree()->currentIndex());
            break;
        case commands::FocusKind::Contents:
            if (s_.frame.contents()->currentIndex().isValid()) {
                s_.frame.contents()->edit(s_.frame.contents()->currentIndex());
            }
            break;
        default: break;
    }
}

void ShellCommands::toggleLock() {
    if (!s_.wallet.isLocked()) {
        lockWallet();
    } else if (s_.unlockWallet) {
        s_.unlockWallet();
    }
}

void ShellCommands::lockWallet() {
    // Keeps the lock callback from running for a wallet that is already locked.
    if (s_.wallet.isLocked()) return;
    if (s_.lockWallet) {
        s_.lockWallet();
    } else {
        s_.wallet.lock();
    }
}

}  // namespace stashfolio::app
