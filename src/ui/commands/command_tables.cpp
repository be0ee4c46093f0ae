#include "ui/commands/command_tables.h"

#include <algorithm>
#include <array>

#include "ui/commands/command_ids.h"

namespace stashfolio::ui::commands {
namespace {

constexpr std::array kMenuStateCommands = {
    kNewCard,       kNewCategory,    kNewWallet,      kInstallForms,   kOpenWallet,
    kLock,          kUnlock,         kExport,         kSaveCopy,       kPageSetup,
    kPrint,         kExit,           kLockToggle,     kUndo,           kCut,
    kCopy,          kPaste,          kDelete,         kSelectAll,      kInsertTime,
    kInsertDate,    kRename,         kToggleEditMode, kEditCard,       kProperties,
    kNotesTextSize0, kNotesTextSize1, kNotesTextSize2, kNotesTextSize3, kNotesTextSize4,
    kWalletOptions, kChangePassword, kFind,           kFindNext,       kPlaySound,
    kShowHiddenButton, kToggleHidden, kCopyHiddenValue, kDeviceManager, kUserGuide,
    kHomePage,      kAbout,          kMergeWallet,    kRestoreVersion, kWebHelp,
    kWalletHealth,
};

struct StringFor {
    int key;
    int string;
};

constexpr std::array kStatusHelp = {
    StringFor{kNewCard, 21000},         StringFor{kNewCategory, 21001},
    StringFor{kNewWallet, 21002},       StringFor{kInstallForms, 21003},
    StringFor{kOpenWallet, 21004},      StringFor{kLock, 21005},
    StringFor{kUnlock, 21034},          StringFor{kExport, 21006},
    StringFor{kSaveCopy, 21007},        StringFor{kPageSetup, 21008},
    StringFor{kMergeWallet, 25255},
    StringFor{kPrint, 21009},           StringFor{kExit, 21010},
    StringFor{kWebHelp, 21036},         StringFor{kUndo, 21011},
    StringFor{kCut, 21013},             StringFor{kCopy, 21012},
    StringFor{kPaste, 21016},           StringFor{kDelete, 21014},
    StringFor{kSelectAll, 21015},       StringFor{kInsertTime, 21018},
    StringFor{kInsertDate, 21017},      StringFor{kRename, 21019},
    StringFor{kToggleEditMode, 21021},  StringFor{kProperties, 21022},
    StringFor{kNotesTextSize0, 21023},  StringFor{kNotesTextSize1, 21023},
    StringFor{kNotesTextSize2, 21023},  StringFor{kNotesTextSize3, 21023},
    StringFor{kNotesTextSize4, 21023},  StringFor{kWalletOptions, 21027},
    StringFor{kChangePassword, 21028},  StringFor{kFind, 21029},
    StringFor{kFindNext, 21030},        StringFor{kPlaySound, 21031},
    StringFor{kToggleHidden, 21032},    StringFor{kDeviceManager, 21033},
    StringFor{kCopyHiddenValue, 25361},
    StringFor{kUserGuide, 21026},       StringFor{kHomePage, 21024},
    StringFor{kAbout, 21025},           StringFor{kRecentWallet0, 21035},
    StringFor{kRecentWallet0 + 1, 21035}, StringFor{kRecentWallet0 + 2, 21035},
    StringFor{kRecentWallet3, 21035},   StringFor{kRestoreVersion, 25298},
    StringFor{kWalletHealth, 25489},
};

constexpr std::array kSystemMenuHelp = {
    StringFor{kSystemClose, 23005},    StringFor{kSystemMaximize, 23004},
    StringFor{kSystemMinimize, 23003}, StringFor{kSystemMove, 23001},
    StringFor{kSystemRestore, 23000},  StringFor{kSystemSize, 23002},
};

constexpr std::array kTooltips = {
    StringFor{kNewWallet, 22000},   StringFor{kOpenWallet, 22001},
    StringFor{kLockToggle, 22002},  StringFor{kNewCategory, 22003},
    StringFor{kNewCard, 22004},     StringFor{kFind, 22005},
    StringFor{kCut, 22006},         StringFor{kCopy, 22007},
    StringFor{kPaste, 22008},       StringFor{kDelete, 22009},
    StringFor{kProperties, 22010},  StringFor{kEditModeButton, 22011},
    StringFor{kShowHiddenButton, 22012}, StringFor{kPlaySound, 22013},
    StringFor{kCardMenu, 22014},
};

// What every text box does with the clipboard, undo, delete and select all.
constexpr std::array kEditingCommands = {kCut, kCopy, kPaste, kUndo, kDelete, kSelectAll};
constexpr std::array kInsertions = {kInsertTime, kInsertDate, kInsertDateTime, kInsertWebPrefix,
                                    kInsertUserName};

template <std::size_t N>
int lookUp(const std::array<StringFor, N>& table, int key) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [key](const StringFor& row) { return row.key == key; });
    return it != table.end() ? it->string : 0;
}

template <std::size_t N>
bool contains(const std::array<int, N>& list, int command) {
    return std::find(list.begin(), list.end(), command) != list.end();
}

}  // namespace

std::span<const int> menuStateCommands() { return kMenuStateCommands; }

bool isMenuStateCommand(int command) { return contains(kMenuStateCommands, command); }

std::optional<int> notesTextSizeLevel(int command) {
    // Relies on the five ids being consecutive: 40012 gives 40012 - 40010 = 2, while 40009 and
    // 40015 give nullopt.
    if (command < kNotesTextSize0 || command > kNotesTextSize4) return std::nullopt;
    return command - kNotesTextSize0;
}

std::optional<MenuEntryState> menuEntryState(int command, bool available, int notesTextLevel) {
    if (!isMenuStateCommand(command)) return std::nullopt;
    MenuEntryState state{available, std::nullopt};
    const auto level = notesTextSizeLevel(command);
    // Tests that level holds a value, not that it is non-zero, so the smallest size, level 0, gets
    // its mark too. With notesTextLevel 2, command 40012 is checked and 40011 is explicitly
    // unchecked; when unavailable, both leave checked empty.
    if (available && level) state.checked = *level == notesTextLevel;
    return state;
}

int statusHelpString(int command) { return lookUp(kStatusHelp, command); }

int systemMenuHelpString(int item) { return lookUp(kSystemMenuHelp, item); }

int tooltipString(int command) { return lookUp(kTooltips, command); }

// Uses id only for the two item kinds; a closed menu brings back the idle text, and a sub-menu
// title blanks the status part.
int statusHelpFor(MenuHighlight highlight, int id) {
    switch (highlight) {
        case MenuHighlight::MenuClosed:
            return kIdleStatusString;
        case MenuHighlight::SystemMenuItem:
            return systemMenuHelpString(id);
        case MenuHighlight::CommandItem:
            return statusHelpString(id);
        case MenuHighlight::SubMenuTitle:
        case MenuHighlight::Other:
            return 0;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind is not handled.
    return 0;
}

bool labelEditorTakes(int command) { return contains(kEditingCommands, command); }

// Adds the insertions to the label editor's set: kCut passes both tests, kInsertDate only this
// one.
bool fieldEditorTakes(int command) {
    return contains(kEditingCommands, command) || contains(kInsertions, command);
}

bool notesEditorTakes(int command) { return fieldEditorTakes(command); }

}  // namespace stashfolio::ui::commands
