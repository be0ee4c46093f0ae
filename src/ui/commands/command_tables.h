#pragma once
// The fixed tables around the commands: which entries a menu updates when it drops down, the
// help texts of the status bar and the tooltips (as string ids of the resource library), and
// the commands that a focused text box takes before the main window's command table.

#include <optional>
#include <span>

namespace stashfolio::ui::commands {

// String ids of the shell's fixed texts.
inline constexpr int kInitialTitleString = 100;  // the main window's title before the first update
inline constexpr int kProgramNameString = 114;   // ends every window title
inline constexpr int kIdleStatusString = 23006;  // status bar part 0 while no menu is open

// The commands whose menu entries are enabled or greyed when a menu drops down, in the order
// they are updated. A command not in this list keeps its entry's state.
std::span<const int> menuStateCommands();
bool isMenuStateCommand(int command);

// The notes text size level (0 to 4) that a text size command sets; nullopt for other commands.
std::optional<int> notesTextSizeLevel(int command);

// How a menu entry of the menu-state list looks once a menu has dropped down. checked is set
// only for an available text size entry: on for the current level, off for the others.
struct MenuEntryState {
    bool enabled = false;
    std::optional<bool> checked;
    friend bool operator==(const MenuEntryState&, const MenuEntryState&) = default;
};

// nullopt for a command outside the menu-state list, whose entry stays as it is.
std::optional<MenuEntryState> menuEntryState(int command, bool available, int notesTextLevel);

// String ids, 0 (an empty text) for a command or item that has none.
int statusHelpString(int command);  // a highlighted menu command
int systemMenuHelpString(int item); // a highlighted item of the window's system menu
int tooltipString(int command);     // a toolbar button

// What is highlighted while the user moves through the menus.
enum class MenuHighlight {
    MenuClosed,      // the menus have closed
    SystemMenuItem,  // an item of the window's system menu
    SubMenuTitle,    // the title of a sub-menu
    CommandItem,     // an entry that carries a command
    Other,
};

// The string for status bar part 0 while highlight is shown; id is the item's command.
int statusHelpFor(MenuHighlight highlight, int id);

// The commands that a focused text box carries out itself, before the command table. The
// rename box of the tree or contents view edits but inserts nothing; the card's field editor
// and the notes editor also insert dates, times, "www." and the user's name.
bool labelEditorTakes(int command);
bool fieldEditorTakes(int command);
bool notesEditorTakes(int command);

}  // namespace stashfolio::ui::commands
