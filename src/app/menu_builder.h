#pragma once
// The menus and keyboard shortcuts of the main window, built from the menu and accelerator
// files of the resource library. Every command has exactly one QAction, shared by the menus,
// the toolbar and the shortcuts; its data() is the command id and its triggered signal goes to
// the one command router of the main window.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/commands/menu_file.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace stashfolio::app {

using TextLookup = std::function<QString(int stringId)>;  // empty for an unknown id
using CommandRouter = std::function<void(int command)>;
using AvailabilityTest = std::function<bool(int command)>;

// Owns the actions of all commands.
class CommandActions {
public:
    CommandActions(TextLookup texts, CommandRouter router);
    ~CommandActions();
    CommandActions(const CommandActions&) = delete;
    CommandActions& operator=(const CommandActions&) = delete;

    // The action of command, made on first use with the command's status help and tooltip.
    // The text size commands are checkable.
    QAction* action(int command);
    // The action of command if it has been made, else a null pointer.
    QAction* find(int command) const;
    std::vector<int> commands() const;

    // Gives the action of command the text of a menu entry. The first text given to a command
    // stays; false when the command already has another one.
    bool setText(int command, int textId);
    // Gives the action of command a text made at run time (a recent wallet's entry), in place
    // of any it had; the command then has no string id.
    void setRuntimeText(int command, const QString& text);
    // The string id of command's text, 0 when it has none.
    int textId(int command) const;

    // Gives the commands the key sequences of an accelerator table, the first key of each
    // command being the one the menus show. Commands without a key lose earlier ones.
    void applyAccelerators(const std::vector<commands::Accelerator>& table);
    // Makes the shortcuts work anywhere in window, also for commands in no visible menu.
    void addShortcutsTo(QWidget& window) const;

    // Enables or greys every action of the menu-state list and sets the text size check mark
    // (the idle update; it keeps shortcuts of greyed entries from staying blocked).
    void applyState(const AvailabilityTest& isAvailable, int notesTextLevel) const;

    QString text(int stringId) const { return texts_(stringId); }

private:
    TextLookup texts_;
    CommandRouter router_;
    std::map<int, std::unique_ptr<QAction>> actions_;
    std::map<int, int> textIds_;
};

// The menu bar of a menu definition: each top-level popup becomes a menu, a top-level item an
// action of the bar.
std::unique_ptr<QMenuBar> buildMenuBar(const commands::MenuDefinition& menu,
                                       CommandActions& actions, QWidget* parent = nullptr);

// The popup at index among the top-level entries of a menu definition as a menu (a right-button
// menu is popup 0 of its file); a null pointer when there is no popup at index.
std::unique_ptr<QMenu> buildPopupMenu(const commands::MenuDefinition& menu, int index,
                                      CommandActions& actions, QWidget* parent = nullptr);

// The menu state of a menu dropping down: each entry of the menu-state list in menu or its
// sub-menus is enabled when available, else greyed; an available text size entry is checked
// exactly when its level is notesTextLevel. Other entries keep their state.
void applyMenuState(QMenu& menu, const AvailabilityTest& isAvailable, int notesTextLevel);

// The menu file ":/menus/<id>.menu" and the accelerator file ":/menus/<id>.accel" of the
// resource library, read; nullopt when the library has no such file.
std::optional<commands::MenuReadResult> readMenuResource(int menuId);
std::optional<commands::AcceleratorReadResult> readAcceleratorResource(int tableId);

}  // namespace stashfolio::app
