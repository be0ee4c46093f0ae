#pragma once
// Readers of the menu and accelerator files of the resource library (the format is described
// in resources/menus/README.md). They read text and never fail outright: every malformed line
// is reported with its line number and left out, and the rest is read.

#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::app::commands {

enum class MenuEntryKind { Item, Separator, Popup };

struct MenuEntry {
    MenuEntryKind kind = MenuEntryKind::Item;
    int command = 0;  // items only
    int text = 0;     // string id of an item or a popup
    std::vector<MenuEntry> children;  // popups only
    int line = 0;     // line of the file it came from, 1-based
};

// A menu: the entries of its top level, which for a menu bar are its popups. A right-button
// menu is the first popup of its file.
struct MenuDefinition {
    std::vector<MenuEntry> entries;
};

enum class FileProblemKind {
    UnknownKeyword,  // the line starts with a word the format does not have
    MissingValue,    // an item without its command or string id, a popup without its string id
    ExtraValue,      // more values than the line takes
    BadNumber,       // an id that is not a decimal number from 1 to 65535
    BadIndent,       // indentation not a multiple of two spaces, or deeper than the open popup
    TabIndent,       // a tab in the indentation
    BadKey,          // a key sequence the program cannot read
    DuplicateKey,    // a key sequence given before in the same table
};

struct FileProblem {
    int line = 0;
    FileProblemKind kind = FileProblemKind::UnknownKeyword;
    friend bool operator==(const FileProblem&, const FileProblem&) = default;
};

struct MenuReadResult {
    MenuDefinition menu;
    std::vector<FileProblem> problems;
    bool ok() const { return problems.empty(); }
};

MenuReadResult readMenu(std::string_view text);

struct Accelerator {
    std::string keys;  // canonical form: modifiers as Meta+Ctrl+Alt+Shift, then the key
    int command = 0;
    int line = 0;
    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

struct AcceleratorReadResult {
    std::vector<Accelerator> accelerators;  // in file order
    std::vector<FileProblem> problems;
    bool ok() const { return problems.empty(); }
};

AcceleratorReadResult readAccelerators(std::string_view text);

// The canonical form of a key sequence such as "shift+ctrl+n" ("Ctrl+Shift+N"), or an empty
// string when it is not one modifier-qualified key the program knows.
std::string canonicalKeys(std::string_view keys);

}  // namespace stashfolio::app::commands
